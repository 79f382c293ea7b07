#pragma once

// The central directory header and the local header of one zip entry, and
// the data descriptor that may follow its data: parsed from bytes, and
// patched with a new CRC-32, sizes and offset while every other byte (name,
// dates, extra fields, comment) stays as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarnik::zip {

inline constexpr std::size_t kCentralHeaderFixedSize = 46;
inline constexpr std::size_t kLocalHeaderFixedSize = 30;
inline constexpr std::size_t kMaxDataDescriptorSize = 24;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;
// The Unix file type bits of CentralHeader::unix_mode, and a symbolic link's.
inline constexpr std::uint32_t kUnixTypeMask = 0170000;
inline constexpr std::uint32_t kUnixSymbolicLink = 0120000;

struct CentralHeader {
  std::uint16_t flags;
  std::uint16_t method;
  std::uint32_t crc;
  std::uint64_t compressed_size;  // ZIP64 values already resolved
  std::uint64_t size;
  std::uint64_t local_offset;
  std::uint32_t disk;
  std::string_view name;  // a view into the parsed bytes
  // The Unix file type and mode from the external attributes, for an entry
  // made on a Unix system; 0 for any other.
  std::uint32_t unix_mode;
};

struct LocalHeader {
  std::uint16_t flags;
  std::uint16_t method;
  bool zip64;  // has a ZIP64 extra field, so a data descriptor has 8-byte sizes
  std::uint32_t crc;
  std::uint64_t compressed_size;  // ZIP64 values already resolved
  std::uint64_t size;
  std::string_view name;  // a view into the parsed bytes
};

// What an entry becomes when its data is rewritten.
struct EntryValues {
  std::uint32_t crc;
  std::uint64_t compressed_size;
  std::uint64_t size;
  std::uint64_t local_offset;  // unused for local headers
};

// The whole size of a header from its fixed part.
std::size_t CentralHeaderSize(std::string_view fixed_part);
std::size_t LocalHeaderSize(std::string_view fixed_part);

CentralHeader ParseCentralHeader(std::string_view header);
LocalHeader ParseLocalHeader(std::string_view header);

// A field that was saturated (its real value in the ZIP64 extra field) stays
// so; one whose new value does not fit becomes so, and the ZIP64 extra field
// is added or grown for it. In a local header of an entry with a data
// descriptor, fields that were zero stay zero.
std::string PatchCentralHeader(std::string_view header, const EntryValues& values);
std::string PatchLocalHeader(std::string_view header, const EntryValues& values);

struct DataDescriptorLayout {
  bool signature;  // begins with the optional signature
  bool zip64;      // 8-byte sizes
  std::size_t Size() const { return (signature ? 4U : 0U) + (zip64 ? 20U : 12U); }
};

// Which layout the descriptor at the start of `bytes` has, told by the
// values it must hold; throws when it holds others.
DataDescriptorLayout ParseDataDescriptor(std::string_view bytes, bool zip64, const EntryValues& expected);
std::string MakeDataDescriptor(DataDescriptorLayout layout, const EntryValues& values);

}  // namespace zarnik::zip
