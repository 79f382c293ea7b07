/*
 * Turns a PatchJournal into one flat string of bytes and back, so that a patch cut off midway can
 * be undone from disk. The bytes are a fixed head, then the regions with their old and new
 * contents, then a CRC-32 of all that precedes it. Encoding appends the fields through Put and
 * decoding takes them in the same order through Fields, so the two must change together. Both
 * directions hold the regions to HasOrderlyRegions.
 */
#include "engine/os/patch_journal.h"

#include <zlib.h>

#include <stdexcept>

namespace zarnik::os {
namespace {

constexpr std::string_view kMagic = "ZARNIKPJ";
// Decoding accepts this version alone; a journal of another one gives nothing, which recovery
// treats like a torn one.
constexpr std::uint32_t kVersion = 1;

// The bytes of a journal without regions, and of a region without bytes.
constexpr std::size_t kHeadSize = 8 + 4 + 8 + 16 + 8 + 4;
// Offset and length; the one length serves both the old and the new bytes.
constexpr std::size_t kRegionHeadSize = 8 + 4;
constexpr std::size_t kChecksumSize = 4;

// Lowest byte first, whatever the machine's own order: version 1 becomes 01 00 00 00. The type of
// the value sets the width on disk, hence the casts at some calls.
template <typename Number>
void Put(std::string& out, Number value) {
  for (std::size_t i = 0; i < sizeof value; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t Checksum(std::string_view bytes) {
  // zlib takes lengths of 32 bits; a journal is far smaller.
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Reads the fields of a journal in turn; once a field runs past the end,
// every later read gives nothing and the reader is spent.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}

  template <typename Number>
  Number Take() {
    Number value = 0;
    const std::string_view got = TakeBytes(sizeof value);
    for (std::size_t i = 0; i < got.size(); ++i) {
      value |= static_cast<Number>(static_cast<unsigned char>(got[i])) << (8 * i);
    }
    return value;
  }

  // at_ never passes the end, so the subtraction cannot wrap, however large the count.
  std::string_view TakeBytes(std::size_t count) {
    if (spent_ || count > bytes_.size() - at_) {
      spent_ = true;
      return {};
    }
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }

  std::size_t left() const { return spent_ ? 0 : bytes_.size() - at_; }
  bool whole() const { return !spent_ && at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool spent_ = false;
};

}  // namespace

// Regions that touch pass, those that overlap do not. Each offset is compared with the file's size
// before being subtracted from it, so the difference cannot wrap: in a file of 100 bytes, 10 bytes
// at offset 90 pass, but at 95 they fail, as 10 > 5.
bool HasOrderlyRegions(const PatchJournal& journal) {
  std::uint64_t free_from = 0;
  for (const PatchRegion& region : journal.regions) {
    const std::uint64_t length = region.before.size();
    if (length == 0 || region.after.size() != length || length > UINT32_MAX) return false;
    if (region.offset < free_from || region.offset > journal.file.size || length > journal.file.size - region.offset) {
      return false;
    }
    free_from = region.offset + length;
  }
  return true;
}

std::string EncodeJournal(const PatchJournal& journal) {
  if (!HasOrderlyRegions(journal)) {
    throw std::invalid_argument("the regions of a patch must be ascending, apart, not empty and within the file");
  }
  std::string out(kMagic);
  Put(out, kVersion);
  Put(out, journal.file.volume);
  for (const unsigned char byte : journal.file.number) out.push_back(static_cast<char>(byte));
  Put(out, journal.file.size);
  Put(out, static_cast<std::uint32_t>(journal.regions.size()));
  for (const PatchRegion& region : journal.regions) {
    Put(out, region.offset);
    Put(out, static_cast<std::uint32_t>(region.before.size()));
    out += region.before;
    out += region.after;
  }
  // The checksum is computed before Put appends to the string, so it covers every byte but its own
  // four.
  Put(out, Checksum(out));
  return out;
}

std::optional<PatchJournal> DecodeJournal(std::string_view bytes) {
  // The smallest journal has 48 + 4 = 52 bytes; anything shorter could make the subtraction below
  // wrap.
  if (bytes.size() < kHeadSize + kChecksumSize || bytes.size() > kMostJournalBytes) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumSize);
  if (Fields(bytes.substr(body.size())).Take<std::uint32_t>() != Checksum(body)) return std::nullopt;

  Fields fields(body);
  if (fields.TakeBytes(kMagic.size()) != kMagic || fields.Take<std::uint32_t>() != kVersion) return std::nullopt;
  PatchJournal journal;
  journal.file.volume = fields.Take<std::uint64_t>();
  const std::string_view number = fields.TakeBytes(journal.file.number.size());
  for (std::size_t i = 0; i < number.size(); ++i) journal.file.number[i] = static_cast<unsigned char>(number[i]);
  journal.file.size = fields.Take<std::uint64_t>();
  const auto count = fields.Take<std::uint32_t>();
  // Each region takes at least its head: a count that the bytes cannot
  // hold is refused before anything is kept for it.
  if (count > fields.left() / kRegionHeadSize) return std::nullopt;
  journal.regions.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    PatchRegion& region = journal.regions.emplace_back();
    region.offset = fields.Take<std::uint64_t>();
    const auto length = fields.Take<std::uint32_t>();
    // A length that runs past the end leaves the reader spent, which whole() reports after the
    // loop.
    region.before = fields.TakeBytes(length);
    region.after = fields.TakeBytes(length);
  }
  // Surplus bytes are refused as well as missing ones. A matching checksum does not prove the
  // regions orderly, so they are checked too.
  if (!fields.whole() || !HasOrderlyRegions(journal)) return std::nullopt;
  return journal;
}

}  // namespace zarnik::os
