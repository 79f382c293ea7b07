/*
 * Writes a pack anew with one byte changed in some entries, then reads the result back.
 * RewriteArchive starts the inflating of the original's deflated entries on other threads, writes
 * the new archive meanwhile, and gathers the damage found at the end. CheckRewritten takes what
 * RewriteArchive returned, with the same list of changes, and its kept_content chooses how each
 * changed entry is verified.
 */
#include "archive_rewrite.h"

#include <utility>

#include "content_check.h"
#include "engine/deflate/splice_check.h"
#include "engine/zip/archive_writer.h"
#include "engine/zip/entry_content.h"
#include "entry_rewrite.h"

namespace zarnik::upgrade {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;

}  // namespace

RewrittenArchive RewriteArchive(os::OpenFile& source, const zip::ArchiveContents& contents,
                                const std::vector<EntryChange>& changes, os::OpenFile& out,
                                const zip::WriteProgress& progress) {
  const std::vector<zip::ArchiveEntry>& entries = contents.entries;
  // The rest of a map changed in its stream is copied unread, damage and
  // all, so every deflated map is inflated whole while the archive is written.
  std::vector<const zip::ArchiveEntry*> deflated;
  std::vector<std::size_t> rewritten;
  // Indexed by entry, since the callback below is given only an index. It dereferences the slot,
  // which is filled only for indexes in rewritten.
  std::vector<std::optional<deflate::ByteChange>> change_of(entries.size());
  for (const EntryChange& change : changes) {
    if (entries[change.entry].method == zip::kMethodDeflated) deflated.push_back(&entries[change.entry]);
    rewritten.push_back(change.entry);
    change_of[change.entry] = change.change;
  }
  // Reads source at the same time as the writer does. If WriteArchive throws, the destructor still
  // waits for these threads.
  WholeContentCheck content_check(source, std::move(deflated));

  RewrittenArchive written{{}, std::vector<std::optional<std::uint64_t>>(entries.size()), {}};
  written.entries = zip::WriteArchive(
      source, contents, rewritten,
      [&](std::size_t entry, zip::ArchiveOutput& data) {
        const RewrittenData rewrite = RewriteEntryData(source, entries[entry], *change_of[entry], data);
        written.kept_content[entry] = rewrite.kept_content;
        return rewrite.values;
      },
      out, progress);
  // Blocks until every deflated entry is inflated; a read failure is thrown from here, while
  // damage is returned.
  written.damaged = content_check.Finish();
  return written;
}

void CheckRewritten(os::OpenFile& source, os::OpenFile& written, const zip::ArchiveContents& before,
                    const RewrittenArchive& after, const std::vector<EntryChange>& changes) {
  const zip::ArchiveContents contents = zip::CheckWritten(written, before, after.entries);
  std::vector<char> buffer(kContentSize);
  for (const EntryChange& change : changes) {
    const zip::ArchiveEntry& entry = contents.entries[change.entry];
    // A value means the stream was spliced, so it is compared with the original's; an empty slot
    // means the data was written whole and is read in full below.
    if (const auto kept_content = after.kept_content[change.entry]) {
      const zip::ArchiveEntry& original = before.entries[change.entry];
      if (!deflate::SpliceDecodesRight(EntryData(source, original), original.values.compressed_size,
                                       EntryData(written, entry), entry.values.compressed_size, change.change,
                                       *kept_content)) {
        throw zip::CheckError("the map's new stream does not decode to its content with the byte changed", entry.name);
      }
      continue;
    }
    try {
      zip::EntryContent content(written, entry.data_offset, entry.values.compressed_size, entry.method,
                                entry.values.size);
      // The content itself is dropped; reading to the end is what gives ExpectEnd a whole content
      // to hold against the CRC-32.
      while (content.Read(buffer) > 0) {
      }
      content.ExpectEnd(entry.values.crc);
    } catch (const zip::FormatError& error) {
      throw zip::CheckError(error.reason(), entry.name);
    }
  }
}

}  // namespace zarnik::upgrade
