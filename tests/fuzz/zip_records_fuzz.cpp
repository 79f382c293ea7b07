// Feeds arbitrary bytes to every parser of zip records, and checks that a
// header patched with new values parses back to exactly those values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/zip/end_records.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/little_endian.h"
#include "engine/zip/zip_error.h"

namespace {

using namespace zarnik::zip;

// A trap ends the process, so the fuzzer keeps the input as a crash; Try cannot swallow it as it
// does a ZipError.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// New values for a patch, taken from the input's last 28 bytes.
EntryValues ValuesFrom(std::string_view bytes) {
  if (bytes.size() < 28) return {0, 0, 0, 0};
  const std::size_t at = bytes.size() - 28;
  // Four bytes and three times eight: the last load starts at 20 and ends at 28, the length
  // checked above.
  return {LoadLittle<std::uint32_t>(bytes, at), LoadLittle<std::uint64_t>(bytes, at + 4),
          LoadLittle<std::uint64_t>(bytes, at + 12), LoadLittle<std::uint64_t>(bytes, at + 20)};
}

void CentralRoundTrip(std::string_view bytes, const EntryValues& values) {
  const std::size_t size = CentralHeaderSize(bytes);
  // The size comes from the header's own fields and may exceed the input; substr would silently
  // clip it, and a cut-off header would be parsed.
  if (size > bytes.size()) return;
  const std::string_view header = bytes.substr(0, size);
  const CentralHeader before = ParseCentralHeader(header);
  const std::string patched = PatchCentralHeader(header, values);
  const CentralHeader after = ParseCentralHeader(patched);
  Require(after.crc == values.crc && after.compressed_size == values.compressed_size && after.size == values.size &&
          after.local_offset == values.local_offset);
  Require(after.name == before.name && after.flags == before.flags && after.method == before.method &&
          after.disk == before.disk);
}

void LocalRoundTrip(std::string_view bytes, const EntryValues& values) {
  const std::size_t size = LocalHeaderSize(bytes);
  if (size > bytes.size()) return;
  const std::string_view header = bytes.substr(0, size);
  const LocalHeader before = ParseLocalHeader(header);
  const std::string patched = PatchLocalHeader(header, values);
  const LocalHeader after = ParseLocalHeader(patched);
  Require(after.flags == before.flags && after.method == before.method);
  // In a local header the CRC starts at byte 14, so the signature, version, flags, method, time
  // and date before it must come through a patch unchanged.
  Require(patched.substr(0, 14) == header.substr(0, 14));
}

// Each parser gets its own Try, so one refusing the input does not keep it from the next. Only
// ZipError counts as a refusal; another exception escapes and ends the run.
template <typename Step>
void Try(Step step) {
  try {
    step();
  } catch (const ZipError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const EntryValues values = ValuesFrom(bytes);
  Try([&] {
    // The bytes are taken as the tail of a file up to 999 bytes longer, and the offset found
    // counts from that file's start. With 100 bytes and a remainder of 5, the file has 105, and a
    // record at offset 45 is at index 40.
    const EndRecord end = FindEndRecord(bytes, size + values.size % 1000);
    // Bytes may follow the record and its comment, but not the other way.
    Require(end.offset + kEndRecordSize + end.comment_size <= size + values.size % 1000);
    // An offset before the tail would wrap around here and make substr throw std::out_of_range,
    // which Try lets through.
    PatchEndRecord(bytes.substr(end.offset - values.size % 1000, kEndRecordSize), values.compressed_size,
                   values.local_offset);
  });
  Try([&] { ParseZip64Locator(bytes); });
  Try([&] {
    const Zip64End end = ParseZip64End(bytes);
    const Zip64End patched =
        ParseZip64End(PatchZip64End(bytes.substr(0, kZip64EndFixedSize), values.size, values.local_offset));
    Require(patched.directory_size == values.size && patched.directory_offset == values.local_offset &&
            patched.entries == end.entries);
  });
  Try([&] { CentralRoundTrip(bytes, values); });
  Try([&] { LocalRoundTrip(bytes, values); });
  Try([&] {
    const bool zip64 = size > 0 && (data[0] & 1) != 0;
    const DataDescriptorLayout layout = ParseDataDescriptor(bytes, zip64, values);
    // A layout that was accepted must rebuild the very bytes it was read from.
    Require(MakeDataDescriptor(layout, values) == bytes.substr(0, layout.Size()));
  });
  return 0;
}
