/*
 * Parses and patches central directory headers, local headers and data descriptors as byte
 * strings. A Shape holds the field offsets of one kind of header, so the same helpers serve both
 * kinds. ReadFields finds each value that may sit in either the header or its ZIP64 extra field,
 * and Patch puts new values back in the same places, growing the extra field only when a value no
 * longer fits. Headers must be passed whole to be parsed or patched; the two size functions tell
 * from the fixed part how long that is.
 */
#include "engine/zip/entry_headers.h"

#include <optional>
#include <vector>

#include "end_records.h"
#include "engine/zip/zip_error.h"
#include "little_endian.h"

namespace zarnik::zip {
namespace {

constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint16_t kZip64Tag = 0x0001;

// Where the variable parts of each header are described.
struct Shape {
  std::uint32_t signature;
  std::size_t fixed_size;
  std::size_t crc_at, compressed_at, size_at, name_length_at, extra_length_at;
  bool has_comment;
};
// has_comment also serves below as the test for a central header, the only kind with a comment, a
// local header offset and a disk number.
constexpr Shape kCentral{kCentralSignature, kCentralHeaderFixedSize, 16, 20, 24, 28, 30, true};
constexpr Shape kLocal{kLocalSignature, kLocalHeaderFixedSize, 14, 18, 22, 26, 28, false};
constexpr std::size_t kCentralDiskAt = 34;
constexpr std::size_t kCentralOffsetAt = 42;

std::size_t HeaderSize(std::string_view fixed, const Shape& shape, const char* what) {
  if (fixed.size() < shape.fixed_size || LoadLittle<std::uint32_t>(fixed, 0) != shape.signature) {
    throw FormatError(std::string("no ") + what + " where one should be");
  }
  std::size_t size = shape.fixed_size + LoadLittle<std::uint16_t>(fixed, shape.name_length_at) +
                     LoadLittle<std::uint16_t>(fixed, shape.extra_length_at);
  if (shape.has_comment) size += LoadLittle<std::uint16_t>(fixed, 32);
  return size;
}

struct Block {
  std::size_t at;  // of the tag, within the header
  std::size_t data_size;
};

struct ExtraWalk {
  std::optional<Block> zip64;
  bool well_formed;  // the fields fill the extra field exactly
};

// Walks the header's extra fields for the ZIP64 one.
ExtraWalk WalkExtras(std::string_view header, const Shape& shape) {
  // The extra fields start behind the name, so the header must already be known to be whole.
  std::size_t at = shape.fixed_size + LoadLittle<std::uint16_t>(header, shape.name_length_at);
  const std::size_t end = at + LoadLittle<std::uint16_t>(header, shape.extra_length_at);
  // Each field is a 2-byte tag, a 2-byte size and its data. A field that claims too much, or 1 to
  // 3 bytes left over, ends the walk short of `end`: fields of 8 and 5 bytes in an extra field of
  // 15 leave 2, and well_formed is false.
  while (at + 4 <= end) {
    const auto tag = LoadLittle<std::uint16_t>(header, at);
    const std::size_t data_size = LoadLittle<std::uint16_t>(header, at + 2);
    if (at + 4 + data_size > end) break;
    // Fields behind the ZIP64 one are not looked at. That does no harm, as well_formed matters to
    // Patch only when there is no ZIP64 field.
    if (tag == kZip64Tag) return {Block{at, data_size}, true};
    at += 4 + data_size;
  }
  return {std::nullopt, at == end};
}

std::optional<Block> FindZip64(std::string_view header, const Shape& shape) { return WalkExtras(header, shape).zip64; }

// The 64-bit values of a header, in the order of the ZIP64 extra field, and
// whether each sits in that field rather than in the header's own.
struct Field {
  std::size_t at;
  std::size_t width;  // of the header's own field
  std::uint64_t value;
  bool in_zip64;
};

// The order of the list matters twice. The ZIP64 field packs its values in this order, leaving out
// those it does not hold, and callers pick by index: 0 is the size, 1 the compressed size, 2 the
// local header offset and 3 the disk number.
std::vector<Field> ReadFields(std::string_view header, const Shape& shape) {
  std::vector<Field> fields{{shape.size_at, 4, LoadLittle<std::uint32_t>(header, shape.size_at), false},
                            {shape.compressed_at, 4, LoadLittle<std::uint32_t>(header, shape.compressed_at), false}};
  if (shape.has_comment) {
    fields.push_back({kCentralOffsetAt, 4, LoadLittle<std::uint32_t>(header, kCentralOffsetAt), false});
    fields.push_back({kCentralDiskAt, 2, LoadLittle<std::uint16_t>(header, kCentralDiskAt), false});
  }
  const auto zip64 = FindZip64(header, shape);
  // The values start 4 bytes behind the field's start, after its tag and size.
  std::size_t next = zip64 ? zip64->at + 4 : 0;
  const std::size_t end = zip64 ? next + zip64->data_size : 0;
  for (Field& field : fields) {
    const std::uint64_t saturated = field.width == 2 ? kSaturated16 : kSaturated32;
    // A local header's ZIP64 field holds both sizes whenever it is there.
    const bool expected = field.value == saturated || (!shape.has_comment && zip64 && field.at != kCentralDiskAt);
    if (!expected) continue;
    const std::size_t width = field.width == 2 ? 4 : 8;
    if (!zip64 || next + width > end) {
      // Only a saturated value must have its real one in the field. A local header's size that is
      // not saturated keeps its own 32 bits if the field is too short.
      if (field.value == saturated) throw FormatError("a ZIP64 value is missing from an extra field");
      continue;
    }
    // Each value starts where the one before ended. If size and offset are saturated and the
    // compressed size is 5000, the size is in the first 8 bytes and the offset in the next 8, with
    // no gap between them.
    field.value = width == 4 ? LoadLittle<std::uint32_t>(header, next) : LoadLittle<std::uint64_t>(header, next);
    field.in_zip64 = true;
    next += width;
  }
  return fields;
}

// First settles each value and where it goes, then writes the header's own fields while gathering
// the ZIP64 data, and last puts that data over the old ZIP64 field or into a new one. Offsets are
// read from `header`, which stays unchanged while `patched` is edited.
std::string Patch(std::string_view header, const Shape& shape, const EntryValues& values) {
  const bool central = shape.has_comment;
  // Where a data descriptor follows, a local header may hold zeros for values given behind the
  // data. Those zeros stay; a value that was filled in is replaced.
  const bool keep_zeros = !central && (LoadLittle<std::uint16_t>(header, 6) & kFlagDataDescriptor) != 0;
  std::vector<Field> fields = ReadFields(header, shape);
  std::string patched(header);

  const std::uint32_t old_crc = LoadLittle<std::uint32_t>(header, shape.crc_at);
  StoreLittle(patched, shape.crc_at, keep_zeros && old_crc == 0 ? old_crc : values.crc);

  // In the order of ReadFields. A local header has only the first two, and the disk number, fourth
  // in a central header, keeps its old value.
  const std::uint64_t wanted[] = {values.size, values.compressed_size, values.local_offset};
  bool grows = false;
  for (std::size_t i = 0; i < fields.size() && i < 3; ++i) {
    Field& field = fields[i];
    if (keep_zeros && field.value == 0) continue;
    field.value = wanted[i];
    // A value of exactly 0xFFFFFFFF must move too, as in the header it would be read as the mark.
    // One already in the ZIP64 field stays there even if it is now small, so the header keeps its
    // length.
    if (!field.in_zip64 && field.value >= kSaturated32) field.in_zip64 = grows = true;
  }
  // A local header's ZIP64 field holds both sizes or neither.
  if (!central && (fields[0].in_zip64 || fields[1].in_zip64)) {
    // If only one of the sizes is in the field, the other joins it and the field grows. This is
    // worked out before the next line sets both flags.
    grows = grows || !fields[0].in_zip64 || !fields[1].in_zip64;
    fields[0].in_zip64 = fields[1].in_zip64 = true;
  }

  std::string zip64_data;
  for (const Field& field : fields) {
    if (!field.in_zip64) {
      if (field.width == 4) StoreLittle(patched, field.at, static_cast<std::uint32_t>(field.value));
      continue;
    }
    if (field.width == 4) {
      // The mark in the header's own field tells a reader to take the value from the ZIP64 field.
      StoreLittle(patched, field.at, kSaturated32);
      AppendLittle(zip64_data, field.value);
    } else {
      // A disk number gets here only if its own 2 bytes were saturated already, so just the 4-byte
      // form is written.
      AppendLittle(zip64_data, static_cast<std::uint32_t>(field.value));
    }
  }
  if (zip64_data.empty()) return patched;

  const ExtraWalk walk = WalkExtras(header, shape);
  const auto& zip64 = walk.zip64;
  if (zip64 && !grows) {
    // The same values sit in the field as before, so the new bytes cover the old ones exactly.
    // Data behind them, and all lengths, stay as they are.
    patched.replace(zip64->at + 4, zip64_data.size(), zip64_data);
    return patched;
  }
  std::string block;
  AppendLittle(block, kZip64Tag);
  AppendLittle(block, static_cast<std::uint16_t>(zip64_data.size()));
  block += zip64_data;
  const std::size_t extra_at = shape.fixed_size + LoadLittle<std::uint16_t>(header, shape.name_length_at);
  const std::size_t extra_size = LoadLittle<std::uint16_t>(header, shape.extra_length_at);
  // The old field is taken off with its 4 bytes of tag and size. Adding an offset to a field that
  // held one size turns 4 + 8 bytes into 4 + 16, so an extra field of 12 becomes 20.
  const std::size_t new_extra_size = extra_size - (zip64 ? 4 + zip64->data_size : 0) + block.size();
  // Behind fields that overrun or padding, a new field would be misread.
  if (!zip64 && !walk.well_formed) throw FormatError("an extra field is malformed, so no ZIP64 field can be added");
  // The length has only 16 bits and would wrap, leaving a header whose parts no longer match their
  // lengths.
  if (new_extra_size > 0xFFFF) throw UnsupportedError::Rewriting("no room for a ZIP64 extra field");
  if (zip64) {
    patched.replace(zip64->at, 4 + zip64->data_size, block);
  } else {
    // The new field goes behind the last one, and so before the comment of a central header.
    patched.insert(extra_at + extra_size, block);
  }
  StoreLittle(patched, shape.extra_length_at, static_cast<std::uint16_t>(new_extra_size));
  return patched;
}

void CheckWhole(std::string_view header, const Shape& shape, const char* what) {
  // HeaderSize throws if even the fixed part is short, so the lengths are read only from bytes
  // that are there. Once the sizes match, name, extra field and comment all lie inside the header.
  // One that is too long is refused as well.
  if (header.size() != HeaderSize(header, shape, what)) throw FormatError(std::string(what) + " is cut short");
}

}  // namespace

std::size_t CentralHeaderSize(std::string_view fixed_part) {
  return HeaderSize(fixed_part, kCentral, "central directory header");
}

std::size_t LocalHeaderSize(std::string_view fixed_part) { return HeaderSize(fixed_part, kLocal, "local header"); }

CentralHeader ParseCentralHeader(std::string_view header) {
  CheckWhole(header, kCentral, "central directory header");
  const std::vector<Field> fields = ReadFields(header, kCentral);
  const std::size_t name_size = LoadLittle<std::uint16_t>(header, 28);
  // The high byte of "version made by" names the system, 3 for Unix, whose
  // mode is then the high half of the external attributes.
  const bool unix_made = (LoadLittle<std::uint16_t>(header, 4) >> 8) == 3;
  // The compressed size comes first here but second in `fields`, hence index 1 before 0. The mode
  // is 0 for an entry that was not made on Unix.
  return {LoadLittle<std::uint16_t>(header, 8),
          LoadLittle<std::uint16_t>(header, 10),
          LoadLittle<std::uint32_t>(header, 16),
          fields[1].value,
          fields[0].value,
          fields[2].value,
          static_cast<std::uint32_t>(fields[3].value),
          header.substr(kCentralHeaderFixedSize, name_size),
          unix_made ? LoadLittle<std::uint32_t>(header, 38) >> 16 : 0};
}

LocalHeader ParseLocalHeader(std::string_view header) {
  CheckWhole(header, kLocal, "local header");
  const std::vector<Field> fields = ReadFields(header, kLocal);
  return {LoadLittle<std::uint16_t>(header, 6),
          LoadLittle<std::uint16_t>(header, 8),
          FindZip64(header, kLocal).has_value(),
          LoadLittle<std::uint32_t>(header, 14),
          fields[1].value,
          fields[0].value,
          header.substr(kLocalHeaderFixedSize, LoadLittle<std::uint16_t>(header, 26))};
}

std::string PatchCentralHeader(std::string_view header, const EntryValues& values) {
  CheckWhole(header, kCentral, "central directory header");
  return Patch(header, kCentral, values);
}

std::string PatchLocalHeader(std::string_view header, const EntryValues& values) {
  CheckWhole(header, kLocal, "local header");
  return Patch(header, kLocal, values);
}

DataDescriptorLayout ParseDataDescriptor(std::string_view bytes, bool zip64, const EntryValues& expected) {
  // Nothing records whether a descriptor has a signature, so both forms are tried: each is built
  // from the expected values and compared byte for byte. If the CRC-32 happens to equal the
  // signature, the first round fails on the values behind it and the second still matches.
  for (const bool signature : {true, false}) {
    const DataDescriptorLayout layout{signature, zip64};
    // Close to the directory there may be room only for the form without a signature: 12 bytes
    // against 16, or 20 against 24 with ZIP64 sizes.
    if (bytes.size() < layout.Size()) continue;
    if (signature && LoadLittle<std::uint32_t>(bytes, 0) != kDescriptorSignature) continue;
    if (MakeDataDescriptor(layout, expected) == bytes.substr(0, layout.Size())) return layout;
  }
  throw FormatError("its data descriptor does not match its central directory header");
}

// The compressed size comes before the size, the other way round from the ZIP64 extra field.
// ParseDataDescriptor compares against this output, so both sides follow the same layout.
std::string MakeDataDescriptor(DataDescriptorLayout layout, const EntryValues& values) {
  std::string bytes;
  if (layout.signature) AppendLittle(bytes, kDescriptorSignature);
  AppendLittle(bytes, values.crc);
  if (layout.zip64) {
    AppendLittle(bytes, values.compressed_size);
    AppendLittle(bytes, values.size);
  } else {
    AppendLittle(bytes, static_cast<std::uint32_t>(values.compressed_size));
    AppendLittle(bytes, static_cast<std::uint32_t>(values.size));
  }
  return bytes;
}

}  // namespace zarnik::zip
