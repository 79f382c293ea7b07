/*
 * Holds the parts of an in-place patch that need no system calls of their own: ordering the
 * regions, comparing and writing them through OpenFile, naming the journal and wording the
 * failures. PatchInPlace sorts the regions first, then compares the file with their old bytes, and
 * writes the new ones only once the journal is flushed. RecoverIfInterrupted finds the journal by
 * the same name and writes the old bytes back. The functions that make a ReplaceError return it,
 * and the caller throws it.
 */
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "patched_in_place_steps.h"

namespace zarnik::os::patch_steps {
namespace {

namespace fs = std::filesystem;

}  // namespace

// After sorting, it is enough to compare each region with the end of the one before. A region of 5
// bytes at offset 10 moves free_from to 15, so the next may start at 15 but not at 14. Two regions
// at one offset are refused too, since none is empty. The file's size is not known here;
// EncodeJournal checks against it.
std::vector<PatchRegion> InOrder(std::vector<PatchRegion> regions) {
  std::sort(regions.begin(), regions.end(),
            [](const PatchRegion& a, const PatchRegion& b) { return a.offset < b.offset; });
  std::uint64_t free_from = 0;
  for (const PatchRegion& region : regions) {
    if (region.before.empty() || region.before.size() != region.after.size()) {
      throw std::invalid_argument("a region of a patch must have as many bytes after as before, and some");
    }
    if (region.offset < free_from) throw std::invalid_argument("the regions of a patch must not overlap");
    free_from = region.offset + region.before.size();
  }
  return regions;
}

// The string is cut to the count that ReadAt returns, so a file that ends inside a region compares
// unequal and is refused like one with other bytes. All regions are compared before the caller
// writes any, so a mismatch in the last one still leaves the file untouched.
void RefuseUnlessBefore(OpenFile& file, const std::vector<PatchRegion>& regions, const fs::path& shown) {
  std::string there;
  for (const PatchRegion& region : regions) {
    there.resize(region.before.size());
    there.resize(file.ReadAt(there, region.offset));
    if (there != region.before) {
      throw ReplaceError(shown, "its bytes at offset " + std::to_string(region.offset) +
                                    " are not those its patch was made for; it is left as it is");
    }
  }
}

// Does not flush; both callers do so before they remove the journal. Undoing needs no record of
// how far a patch got: a region not yet written already holds its old bytes, and writing them
// again changes nothing.
void WriteRegions(OpenFile& file, const std::vector<PatchRegion>& regions, bool undo) {
  for (const PatchRegion& region : regions) file.WriteAt(undo ? region.before : region.after, region.offset);
}

// Only the file's number enters the name, not its volume or size, so recovery must still compare
// the whole identity with the one inside the journal.
std::string JournalName(const PatchedFile& file) {
  // The number in hexadecimal, from its highest digit that is not zero.
  static constexpr char kDigits[] = "0123456789abcdef";
  // Two digits for each byte of the number.
  char digits[2 * sizeof file.number];
  for (std::size_t i = 0; i < file.number.size(); ++i) {
    // The number is stored lowest byte first, so it is read from its end: bytes 2b 1a followed by
    // zeros give the name .zarnik-journal-1a2b.
    const unsigned char byte = file.number[file.number.size() - 1 - i];
    digits[2 * i] = kDigits[byte >> 4];
    digits[2 * i + 1] = kDigits[byte & 0xF];
  }
  const std::string_view all(digits, sizeof digits);
  // For a number of all zeros the search finds nothing and returns npos; the minimum then keeps
  // the last digit, so the name ends in a single 0.
  const std::size_t first = std::min(all.find_first_not_of('0'), all.size() - 1);
  return ".zarnik-journal-" + std::string(all.substr(first));
}

ReplaceError Unchangeable(const fs::path& shown, const std::string& kind) {
  return ReplaceError(shown, "its folder is " + kind +
                                 " (as lsattr shows it), so the journal that keeps its patch safe "
                                 "could not be made and removed there");
}

ReplaceError TooBig(const fs::path& shown) {
  return ReplaceError(shown, "its patch changes more bytes than its journal may hold");
}

// `what` is set in mid-sentence, so it must be a noun phrase such as "a symbolic link".
ReplaceError Taken(const fs::path& shown, const std::string& journal, const std::string& what) {
  return ReplaceError(shown, "the name " + journal + " beside it, which the journal of its patch takes, is taken by " +
                                 what + " that this program did not leave; move it away and try again");
}

// For a name held by what may be this program's own leftover, where Taken is for anything else.
// Running RecoverIfInterrupted before PatchInPlace is what deals with such a journal.
ReplaceError Unrecovered(const fs::path& shown, const std::string& journal) {
  return ReplaceError(shown, "a journal of an earlier patch, " + journal +
                                 ", lies beside it and was not taken up before this one; it is left as it is");
}

ReplaceError CannotMake(const fs::path& shown, const std::string& reason) {
  return ReplaceError(shown, "the journal that keeps its patch safe cannot be made beside it: " + reason);
}

ReplaceError CannotWrite(const fs::path& shown, const std::string& journal, const std::string& reason) {
  return ReplaceError(
      shown, "the journal of its patch, " + journal + ", cannot be written: " + reason + "; it is left as it is");
}

ReplaceError MovedWhileMade(const fs::path& shown, const std::string& journal) {
  return ReplaceError(shown, "the journal of its patch, " + journal +
                                 ", was moved or replaced before the patch began; it is left as it is");
}

ReplaceError CannotRead(const fs::path& shown, const std::string& journal, const std::string& reason) {
  return ReplaceError(
      shown, "the journal " + journal + " beside it, left by an upgrade that was cut off, cannot be read: " + reason);
}

ReplaceError MovedWhileRead(const fs::path& shown, const std::string& journal) {
  return ReplaceError(shown, "the journal " + journal +
                                 " beside it was moved or replaced while it was read; it is left as "
                                 "it is: try again");
}

// Thrown before anything is written or removed, since old bytes of one file must not go into
// another.
ReplaceError AnotherFilesJournal(const fs::path& shown, const std::string& journal) {
  return ReplaceError(shown,
                      "the journal " + journal +
                          " beside it was written for another file (of another device, number or size), so it is "
                          "left as it is, and so is this file; if that file is gone, remove the journal and try "
                          "again");
}

// `restored` tells whether a journal could be decoded and its old bytes were written back; it
// picks the wording, as the file's state differs between the two.
ReplaceError CannotRemove(const fs::path& shown, const std::string& journal, const std::string& reason, bool restored) {
  return ReplaceError(shown, std::string(restored ? "it was restored from " : "") + "the journal " + journal +
                                 (restored ? ", left by an upgrade that was cut off, but that journal"
                                           : " beside it, left by a run that was cut off before it patched anything,") +
                                 " cannot be removed (" + reason + "); remove it and try again");
}

// PatchInPlace throws this before the first write to the file, while a failure still removes the
// new journal.
ReplaceError FolderMoved(const fs::path& shown) {
  return ReplaceError(shown, "it or its folder was moved or replaced while it was being upgraded; it is left as it is");
}

}  // namespace zarnik::os::patch_steps
