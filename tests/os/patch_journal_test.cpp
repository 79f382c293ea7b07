// The journal of an in-place patch as bytes: what is encoded decodes to the
// same, and anything less than one whole journal of this format decodes to
// nothing, so that a later run never writes from a torn one.

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "engine/os/patch_journal.h"

namespace zarnik::test {
namespace {

using namespace os;

// `body` closed by its own checksum, as a whole journal is.
std::string Resealed(std::string body) {
  const uLong checksum = ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>((checksum >> (8 * i)) & 0xFF));
  return body;
}

PatchJournal Sample() {
  PatchJournal journal;
  journal.file.volume = 0x0102030405060708u;
  for (std::size_t i = 0; i < journal.file.number.size(); ++i)
    journal.file.number[i] = static_cast<unsigned char>(0xA0 + i);
  journal.file.size = 5'000'000'000u;  // past 4 GiB
  journal.regions = {{4, "IBSP.", "IBSP/"},
                     {4'294'967'300u, std::string("\0\x01\x02", 3), std::string("\xff\x00\xfe", 3)},
                     {4'294'967'303u, "z", "y"}};  // right after the one before
  return journal;
}

TEST(PatchJournal, DecodesToWhatWasEncoded) {
  const PatchJournal journal = Sample();
  EXPECT_EQ(DecodeJournal(EncodeJournal(journal)), journal);
  const PatchJournal empty{journal.file, {}};
  EXPECT_EQ(DecodeJournal(EncodeJournal(empty)), empty);
}

// Every length short of the whole, every byte of it changed, and a byte
// added: a journal torn by a crash, or damaged since, is never taken for
// one.
TEST(PatchJournal, AnythingButTheWholeJournalDecodesToNothing) {
  const std::string whole = EncodeJournal(Sample());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_EQ(DecodeJournal(whole.substr(0, length)), std::nullopt) << "cut to " << length << " bytes";
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (const int flip : {0x01, 0x80, 0xFF}) {
      std::string changed = whole;
      changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ flip);
      EXPECT_EQ(DecodeJournal(changed), std::nullopt) << "byte " << at << " changed by " << flip;
    }
  }
  EXPECT_EQ(DecodeJournal(whole + '\0'), std::nullopt);
  EXPECT_EQ(DecodeJournal(whole + whole), std::nullopt);
}

// Journals whose checksum holds but whose content could not be a patch's:
// regions past the file's end, overlapping, empty, or more than the bytes
// could hold; another version of the format.
TEST(PatchJournal, AWholeJournalOfNoPossiblePatchDecodesToNothing) {
  struct Case {
    const char* name;
    std::size_t at;  // the little-endian field changed, counted from the start
    std::size_t width;
    std::uint64_t value;
  };
  constexpr std::size_t kVersionAt = 8, kSizeAt = 8 + 4 + 8 + 16, kCountAt = kSizeAt + 8;
  constexpr std::size_t kFirstRegionAt = kCountAt + 4, kSecondRegionAt = kFirstRegionAt + 12 + 10;
  const std::string whole = EncodeJournal(Sample());
  ASSERT_EQ(DecodeJournal(Resealed(whole.substr(0, whole.size() - 4))), Sample()) << "not sealed as a journal is";
  for (const Case& c :
       {Case{"another version", kVersionAt, 4, 2},
        Case{"a file too small for its last region", kSizeAt, 8, 4'294'967'303u},
        Case{"regions overlapping", kSecondRegionAt, 8, 5}, Case{"regions out of order", kSecondRegionAt, 8, 0},
        Case{"more regions than bytes", kCountAt, 4, 0xFFFFFFFFu}}) {
    std::string bytes = whole.substr(0, whole.size() - 4);
    for (std::size_t i = 0; i < c.width; ++i) bytes[c.at + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    EXPECT_EQ(DecodeJournal(Resealed(bytes)), std::nullopt) << c.name;
  }
}

TEST(PatchJournal, RegionsThatNoPatchCouldHaveAreNotEncoded) {
  for (const std::vector<PatchRegion>& regions :
       {std::vector<PatchRegion>{{0, "", ""}}, std::vector<PatchRegion>{{0, "ab", "c"}},
        std::vector<PatchRegion>{{0, "ab", "cd"}, {1, "b", "x"}},
        std::vector<PatchRegion>{{5'000'000'000u, "a", "b"}}}) {
    EXPECT_THROW(EncodeJournal({Sample().file, regions}), std::invalid_argument);
  }
}

}  // namespace
}  // namespace zarnik::test
