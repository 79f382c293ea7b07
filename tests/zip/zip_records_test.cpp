/*
 * Tests the engine's handling of single zip records on strings built in memory, with no archive
 * file involved. Small builders produce headers, extra fields and end records from plain numbers,
 * and the tests compare whole records after patching or the values found by parsing. Much of it
 * concerns the limit of 32-bit fields, where a value moves to a ZIP64 record and leaves all ones
 * behind. The other main concern is telling damaged input from input that is valid but cannot be
 * rewritten.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/zip/end_records.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/little_endian.h"
#include "engine/zip/zip_error.h"
#include "support/case_name.h"

namespace zarnik::zip {
namespace {

using namespace std::string_literals;

// The first value that no longer fits a 32-bit field.
constexpr std::uint64_t k4GiB = 0x100000000;

// Builds one extra field: tag, length of the data, then the data. The length leaves out the four
// bytes in front, so an 8-byte value makes a field of 12 bytes.
std::string Extra(std::uint16_t tag, const std::string& data) {
  std::string bytes;
  AppendLittle(bytes, tag);
  AppendLittle(bytes, static_cast<std::uint16_t>(data.size()));
  return bytes + data;
}

std::string Le64(std::uint64_t value) {
  std::string bytes;
  AppendLittle(bytes, value);
  return bytes;
}

// The cases fill this by position, so the order of the members matters. Empty braces give the
// defaults, which stand for the header before a patch.
struct Fixed {
  std::uint16_t flags = 0;
  std::uint32_t crc = 0x11111111;
  std::uint32_t compressed = 100;
  std::uint32_t size = 200;
  std::uint32_t offset = 300;
};

// A central directory header as the fixed layout of the format has it.
std::string Central(const Fixed& f, const std::string& extra, const std::string& name = "maps/a.bsp") {
  std::string h;
  AppendLittle(h, std::uint32_t{0x02014b50});
  AppendLittle(h, std::uint16_t{0x031e});
  AppendLittle(h, std::uint16_t{20});
  AppendLittle(h, f.flags);
  AppendLittle(h, std::uint16_t{8});
  AppendLittle(h, std::uint32_t{0x2e2e6b7c});  // time and date
  AppendLittle(h, f.crc);
  AppendLittle(h, f.compressed);
  AppendLittle(h, f.size);
  AppendLittle(h, static_cast<std::uint16_t>(name.size()));
  AppendLittle(h, static_cast<std::uint16_t>(extra.size()));
  // Has to match the three bytes "abc" appended at the end, which show whether a patch keeps the
  // comment.
  AppendLittle(h, std::uint16_t{3});  // comment
  AppendLittle(h, std::uint16_t{0});
  AppendLittle(h, std::uint16_t{0});
  AppendLittle(h, std::uint32_t{0x81a40000});
  AppendLittle(h, f.offset);
  return h + name + extra + "abc";
}

// Unlike the central header, this one has neither an offset nor a comment, so f.offset is ignored.
std::string Local(const Fixed& f, const std::string& extra, const std::string& name = "maps/a.bsp") {
  std::string h;
  AppendLittle(h, std::uint32_t{0x04034b50});
  AppendLittle(h, std::uint16_t{20});
  AppendLittle(h, f.flags);
  AppendLittle(h, std::uint16_t{8});
  AppendLittle(h, std::uint32_t{0x2e2e6b7c});
  AppendLittle(h, f.crc);
  AppendLittle(h, f.compressed);
  AppendLittle(h, f.size);
  AppendLittle(h, static_cast<std::uint16_t>(name.size()));
  AppendLittle(h, static_cast<std::uint16_t>(extra.size()));
  return h + name + extra;
}

// The s suffix is needed because the data contains zero bytes, at which a plain literal would be
// cut off.
const std::string kTimestamp = Extra(0x5455, "\x01\x00\x00\x00\x40"s);
// In a 32-bit field this says that the real value stands in the ZIP64 extra field.
constexpr std::uint32_t kFull = 0xFFFFFFFF;

struct PatchCase {
  std::string name;
  std::function<std::string(std::string_view, const EntryValues&)> patch;
  std::string header;  // arrange: the header as it was...
  EntryValues values;  // ...and what the entry becomes
  std::string wanted;  // check: the header after
};

// Lets the test framework print a failing case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const PatchCase& c) { return out << c.name; }

class HeaderPatch : public testing::TestWithParam<PatchCase> {};

TEST_P(HeaderPatch, ChangesTheValuesAndKeepsTheRest) {
  const PatchCase& c = GetParam();
  EXPECT_EQ(c.patch(c.header, c.values), c.wanted);
}

// A ZIP64 field holds only the values marked kFull in the header, in the order size, compressed
// size, offset. When the offset alone grows past the limit, a new field is added behind the
// timestamp; when a field is already there, the offset joins it and its data grows from 8 to 16
// bytes. Existing ZIP64 sizes stay in their field even when they would fit the header, as with 90
// and 200 in the local case.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderPatch,
    testing::ValuesIn(std::vector<PatchCase>{
        {"CentralSmallValues",
         PatchCentralHeader,
         Central({}, kTimestamp),
         {0x22222222, 101, 200, 310},
         Central({0, 0x22222222, 101, 200, 310}, kTimestamp)},
        {"CentralOffsetPast4GiBGainsZip64Field",
         PatchCentralHeader,
         Central({}, kTimestamp),
         {0x22222222, 101, 200, k4GiB + 5},
         Central({0, 0x22222222, 101, 200, kFull}, kTimestamp + Extra(1, Le64(k4GiB + 5)))},
        {"CentralZip64SizesStayInTheirField",
         PatchCentralHeader,
         Central({0, 0x1, kFull, kFull, 300}, Extra(1, Le64(5 * k4GiB) + Le64(k4GiB)) + kTimestamp),
         {0x2, k4GiB + 9, 5 * k4GiB, 310},
         Central({0, 0x2, kFull, kFull, 310}, Extra(1, Le64(5 * k4GiB) + Le64(k4GiB + 9)) + kTimestamp)},
        {"CentralZip64FieldGrowsForTheOffset",
         PatchCentralHeader,
         Central({0, 0x1, kFull, 200, 300}, kTimestamp + Extra(1, Le64(k4GiB))),
         {0x2, k4GiB, 200, 2 * k4GiB},
         Central({0, 0x2, kFull, 200, kFull}, kTimestamp + Extra(1, Le64(k4GiB) + Le64(2 * k4GiB)))},
        {"LocalSizes",
         PatchLocalHeader,
         Local({}, kTimestamp),
         {0x22222222, 90, 200, 0},
         Local({0, 0x22222222, 90, 200, 0}, kTimestamp)},
        {"LocalZip64FieldHoldsBothSizes",
         PatchLocalHeader,
         Local({0, 0x1, kFull, kFull, 0}, Extra(1, Le64(200) + Le64(100))),
         {0x2, 90, 200, 0},
         Local({0, 0x2, kFull, kFull, 0}, Extra(1, Le64(200) + Le64(90)))},
        {"LocalWithDataDescriptorKeepsItsZeros",
         PatchLocalHeader,
         Local({kFlagDataDescriptor, 0, 0, 0, 0}, ""),
         {0x2, 90, 200, 0},
         Local({kFlagDataDescriptor, 0, 0, 0, 0}, "")},
    }),
    test::CaseName{});

TEST(HeaderParse, ResolvesZip64ValuesAndRefusesMissingOnes) {
  // The size of 200 is given directly, so the first ZIP64 value belongs to the compressed size and
  // the second to the offset.
  const std::string bytes = Central({0, 0x1, kFull, 200, kFull}, kTimestamp + Extra(1, Le64(k4GiB) + Le64(3 * k4GiB)));
  const CentralHeader header = ParseCentralHeader(bytes);
  EXPECT_EQ(header.compressed_size, k4GiB);
  EXPECT_EQ(header.size, 200u);
  EXPECT_EQ(header.local_offset, 3 * k4GiB);
  EXPECT_EQ(header.name, "maps/a.bsp");
  // The compressed size points to a ZIP64 field, but the only extra field is a timestamp.
  EXPECT_THROW(ParseCentralHeader(Central({0, 0x1, kFull, 200, 300}, kTimestamp)), FormatError);
  // The whole header has 59 bytes: 46 fixed, 10 of name and 3 of comment. Cut at 50, it ends
  // inside the name.
  EXPECT_THROW(ParseCentralHeader(Central({}, "").substr(0, 50)), FormatError);
}

// A header that needs a ZIP64 field added: refused as damaged when its
// extra fields are malformed, and as what this program cannot rewrite when
// they leave no room for one, which a valid archive may do.
TEST(HeaderPatch, TellsDamageFromWhatCannotBeRewritten) {
  // The compressed size is just past the 32-bit limit, which forces a ZIP64 field to be added.
  const EntryValues grown{0x22222222, k4GiB, 200, 300};
  const std::string overrun = "\x99\x99\x50\x00ab"s;  // says 80 bytes, holds 2
  // With its 4 leading bytes this comes to 65535, the most that the header's 16-bit length can
  // state, so not even one more byte fits.
  const std::string full = Extra(0xcafe, std::string(0xFFFF - 4, 'x'));
  try {
    PatchCentralHeader(Central({}, overrun), grown);
    ADD_FAILURE() << "a malformed extra field was patched";
  } catch (const FormatError& error) {
    EXPECT_EQ(std::string(error.what()),
              "not a valid zip archive: an extra field is malformed, so no ZIP64 field can be added");
  }
  // The two failures must have different types: catching only the expected one lets any other
  // exception fail the test.
  try {
    PatchCentralHeader(Central({}, full), grown);
    ADD_FAILURE() << "a ZIP64 field was added to full extra fields";
  } catch (const UnsupportedError& error) {
    EXPECT_EQ(std::string(error.what()), "a zip archive this program cannot rewrite: no room for a ZIP64 extra field");
  }
}

TEST(DataDescriptor, IsToldByTheValuesItHolds) {
  // Since the CRC-32 equals the signature, a descriptor with a signature starts with the same four
  // bytes twice and one without starts with them once. The first four bytes therefore cannot
  // decide; the sizes behind them have to match too.
  const EntryValues values{0x08074b50, 100, 200, 0};  // a CRC-32 that looks like the signature
  for (const DataDescriptorLayout layout : {DataDescriptorLayout{true, false}, DataDescriptorLayout{false, false},
                                            DataDescriptorLayout{true, true}, DataDescriptorLayout{false, true}}) {
    // The bytes of a next entry follow, so the parser cannot tell the layout from the length of
    // its input.
    const std::string bytes = MakeDataDescriptor(layout, values) + "PK\x03\x04 next entry";
    const DataDescriptorLayout found = ParseDataDescriptor(bytes, layout.zip64, values);
    EXPECT_EQ(found.signature, layout.signature);
    EXPECT_EQ(found.Size(), layout.Size());
  }
  // The descriptor is well formed, but its CRC-32 is not the expected 1, so no layout fits.
  EXPECT_THROW(ParseDataDescriptor(MakeDataDescriptor({true, false}, values), false, {1, 100, 200, 0}), FormatError);
}

std::string EndRecordBytes(std::uint32_t directory_offset, const std::string& comment) {
  // A directory of 92 bytes.
  std::string r;
  AppendLittle(r, std::uint32_t{0x06054b50});
  AppendLittle(r, std::uint32_t{0});
  AppendLittle(r, std::uint16_t{2});
  AppendLittle(r, std::uint16_t{2});
  AppendLittle(r, std::uint32_t{92});
  AppendLittle(r, directory_offset);
  AppendLittle(r, static_cast<std::uint16_t>(comment.size()));
  return r + comment;
}

TEST(EndRecord, IsTheOneWhoseCommentEndsTheArchive) {
  // A comment that ends in an end record of its own must not fool the
  // search: the true one lies right behind its directory.
  const std::string inner = EndRecordBytes(7, "");
  // The true record starts 10 bytes into the tail, behind "entries...", and its directory offset
  // of 3908 plus 92 bytes leads exactly to 4000.
  const std::string tail = "entries..." + EndRecordBytes(4000 - 92, "see: " + inner);
  // The second argument is the archive's size, chosen so that the tail begins at 3990 and the true
  // record at 4000. The inner record also reaches the archive's end, but its directory would end
  // at 99, nowhere near its own place.
  const EndRecord end = FindEndRecord(tail, 4000 - 10 + tail.size());
  EXPECT_EQ(end.offset, 4000u);
  EXPECT_EQ(end.directory_offset, 4000u - 92);
  EXPECT_EQ(end.comment_size, 5 + inner.size());
  // With the last byte gone, the record announces 27 comment bytes while only 26 follow.
  EXPECT_THROW(FindEndRecord(tail.substr(0, tail.size() - 1), 4999), FormatError);
  // A bare signature is shorter than the 22 fixed bytes of an end record.
  EXPECT_THROW(FindEndRecord("PK\x05\x06", 4), FormatError);
}

TEST(EndRecord, SaturatesWhatNoLongerFits) {
  const std::string record = EndRecordBytes(1000, "c");
  const std::string patched = PatchEndRecord(record, 100, k4GiB);
  // Position 12 holds the directory's size and 16 its offset; only the offset is too large and is
  // replaced by the marker.
  EXPECT_EQ(LoadLittle<std::uint32_t>(patched, 12), 100u);
  EXPECT_EQ(LoadLittle<std::uint32_t>(patched, 16), kFull);
  EXPECT_EQ(patched.substr(20), record.substr(20));
  // 70000 entries exceed the 65535 that the ordinary end record can count, so the ZIP64 record has
  // to carry them in full.
  const Zip64End zip64 = ParseZip64End(MakeZip64End(70000, 100, k4GiB));
  EXPECT_EQ(zip64.entries, 70000u);
  EXPECT_EQ(zip64.directory_offset, k4GiB);
  EXPECT_EQ(ParseZip64Locator(MakeZip64Locator(k4GiB + 100))->end_offset, k4GiB + 100);
}

}  // namespace
}  // namespace zarnik::zip
