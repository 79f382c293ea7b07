#include "engine/zip/map_archive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "engine/platform_file.h"
#include "engine/zip/archive_error.h"
#include "engine/zip/archive_layout.h"
#include "engine/zip/deflater.h"
#include "engine/zip/end_records.h"
#include "engine/zip/entry_content.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/format_error.h"
#include "engine/zip/replacement_file.h"

namespace zarnik::zip {
namespace {

namespace fs = std::filesystem;
using platform::FileAccess;
using platform::OpenFile;

constexpr std::size_t kCopySize = 1024 * 1024;
constexpr std::size_t kContentSize = 64 * 1024;

// A map entry that changes.
struct Planned {
  std::string name;
  std::uint16_t method;
  std::uint16_t flags;
  EntryValues before;
  EntryValues after{};
  std::int64_t growth = 0;  // of its local header, data and descriptor together
};

struct Scan {
  ArchiveLayout layout;
  ArchiveReport report;
  std::vector<Planned> planned;  // by local header offset
};

struct LocalEntry {
  std::string header;
  LocalHeader parsed;
  std::uint64_t data_offset;
};

LocalEntry ReadLocal(OpenFile& file, const EntryValues& entry, std::uint16_t method, std::uint64_t limit) {
  if (entry.local_offset > limit || limit - entry.local_offset < kLocalHeaderFixedSize) {
    throw FormatError("a local header lies outside the entries' area");
  }
  std::string header = ReadExactly(file, entry.local_offset, kLocalHeaderFixedSize, "a local header");
  const std::size_t size = LocalHeaderSize(header);
  header +=
      ReadExactly(file, entry.local_offset + kLocalHeaderFixedSize, size - kLocalHeaderFixedSize, "a local header");
  const LocalHeader parsed = ParseLocalHeader(header);
  const std::uint64_t data_offset = entry.local_offset + size;
  if (data_offset > limit || entry.compressed_size > limit - data_offset) {
    throw FormatError("an entry's data runs into the central directory");
  }
  if (parsed.method != method) throw FormatError("a local header and its central header disagree on the method");
  return {std::move(header), parsed, data_offset};
}

EntryValues ValuesOf(const CentralHeader& entry) {
  return {entry.crc, entry.compressed_size, entry.size, entry.local_offset};
}

MapSignature SignatureOf(OpenFile& file, const LocalEntry& local, const EntryValues& entry, std::uint16_t method) {
  EntryContent content(file, local.data_offset, entry.compressed_size, method);
  std::array<char, kSignatureSize> head{};
  return ClassifySignature({head.data(), content.Read(head)});
}

// Reads the central directory; with a change, plans the entries it applies to.
Scan ScanArchive(OpenFile& file, const fs::path& path, std::optional<MapChange> change) {
  Scan scan{ReadArchiveLayout(file, file.Size()), {}, {}};
  CentralDirectory directory(file, scan.layout);
  std::string header;
  while (directory.Next(header)) {
    const CentralHeader entry = ParseCentralHeader(header);
    if (!IsMapEntryName(entry.name)) continue;
    std::string name(entry.name);
    if ((entry.flags & kFlagEncrypted) != 0) {
      throw ArchiveError(path, name, "the map is encrypted, and encrypted maps cannot be rewritten");
    }
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
      throw ArchiveError(path, name,
                         "the map is compressed with method " + std::to_string(entry.method) +
                             ", and only stored or deflated maps can be rewritten");
    }
    const EntryValues values = ValuesOf(entry);
    try {
      const LocalEntry local = ReadLocal(file, values, entry.method, scan.layout.directory_offset);
      const MapSignature found = SignatureOf(file, local, values, entry.method);
      scan.report.maps.push_back({name, found});
      if (change && Changes(*change, found)) scan.planned.push_back({name, entry.method, entry.flags, values});
    } catch (const FormatError& error) {
      throw ArchiveError(path, name, error.what());
    }
  }
  std::sort(scan.planned.begin(), scan.planned.end(),
            [](const Planned& a, const Planned& b) { return a.before.local_offset < b.before.local_offset; });
  return scan;
}

// Appends to the new archive.
class Output {
 public:
  explicit Output(OpenFile& file) : file_(file), buffer_(kCopySize) {}

  void Append(std::string_view bytes) {
    file_.WriteAt(bytes, at_);
    at_ += bytes.size();
  }

  void CopyFrom(OpenFile& source, std::uint64_t from, std::uint64_t to) {
    if (from > to) throw FormatError("parts of the archive overlap");
    while (from < to) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, buffer_.size()));
      if (source.ReadAt(std::span(buffer_.data(), want), from) != want) {
        throw FormatError("the archive ends before its end record");
      }
      Append({buffer_.data(), want});
      from += want;
    }
  }

  void Overwrite(std::string_view bytes, std::uint64_t at) { file_.WriteAt(bytes, at); }
  std::uint64_t at() const { return at_; }

 private:
  OpenFile& file_;
  std::vector<char> buffer_;
  std::uint64_t at_ = 0;
};

// The level that general purpose flag bits 1 and 2 say the entry was
// deflated with, so that it is deflated again the same way.
int LevelFor(std::uint16_t flags) {
  switch ((flags >> 1) & 3) {
    case 1: return 9;
    case 2: return 2;
    case 3: return 1;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

// Writes the map entry anew, its version byte changed; returns where its
// old local header, data and descriptor end.
std::uint64_t WriteMapEntry(OpenFile& file, const ArchiveLayout& layout, Planned& map, MapChange change, Output& out) {
  const LocalEntry local = ReadLocal(file, map.before, map.method, layout.directory_offset);
  std::uint64_t old_end = local.data_offset + map.before.compressed_size;
  std::optional<DataDescriptorLayout> descriptor;
  if ((local.parsed.flags & kFlagDataDescriptor) != 0) {
    const auto room =
        static_cast<std::size_t>(std::min<std::uint64_t>(layout.directory_offset - old_end, kMaxDataDescriptorSize));
    descriptor =
        ParseDataDescriptor(ReadExactly(file, old_end, room, "a data descriptor"), local.parsed.zip64, map.before);
    old_end += descriptor->Size();
  }

  // The sizes are known only once the data is written: a header of the same
  // length goes first and the true one over it afterwards.
  const std::uint64_t start = out.at();
  const std::string placeholder = PatchLocalHeader(local.header, map.before);
  out.Append(placeholder);
  const std::uint64_t data_start = out.at();

  EntryContent content(file, local.data_offset, map.before.compressed_size, map.method);
  std::optional<Deflater> deflater;
  if (map.method == kMethodDeflated)
    deflater.emplace(LevelFor(map.flags), [&](std::string_view bytes) { out.Append(bytes); });
  const char version = (change == MapChange::Upgrade ? NewSignature : OldSignature)[kVersionOffset];
  std::vector<char> buffer(kContentSize);
  auto crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::uint64_t position = 0;
  for (std::size_t got; (got = content.Read(buffer)) > 0; position += got) {
    if (position <= kVersionOffset && kVersionOffset < position + got) buffer[kVersionOffset - position] = version;
    crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got)));
    if (deflater) {
      deflater->Write({buffer.data(), got});
    } else {
      out.Append({buffer.data(), got});
    }
  }
  if (deflater) deflater->Finish();
  content.ExpectEnd(map.before.crc, map.before.size);

  map.after = {crc, out.at() - data_start, map.before.size, 0};
  if (descriptor) out.Append(MakeDataDescriptor(*descriptor, map.after));
  const std::string header = PatchLocalHeader(local.header, map.after);
  if (header.size() != placeholder.size()) throw FormatError("the map would need ZIP64 sizes once deflated again");
  out.Overwrite(header, start);
  map.growth =
      static_cast<std::int64_t>(out.at() - start) - static_cast<std::int64_t>(old_end - map.before.local_offset);
  return old_end;
}

// Where a local header that was at `offset` is in the new archive.
std::uint64_t NewOffset(const std::vector<Planned>& planned, std::uint64_t offset) {
  std::int64_t shift = 0;
  for (const Planned& map : planned) {
    if (map.before.local_offset < offset) shift += map.growth;
  }
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + shift);
}

const Planned* PlannedAt(const std::vector<Planned>& planned, std::uint64_t offset) {
  for (const Planned& map : planned) {
    if (map.before.local_offset == offset) return &map;
  }
  return nullptr;
}

void WriteDirectory(OpenFile& file, const ArchiveLayout& layout, const std::vector<Planned>& planned, Output& out) {
  CentralDirectory directory(file, layout);
  std::string header;
  while (directory.Next(header)) {
    const CentralHeader entry = ParseCentralHeader(header);
    const Planned* map = PlannedAt(planned, entry.local_offset);
    const std::uint64_t offset = NewOffset(planned, entry.local_offset);
    if (map == nullptr && offset == entry.local_offset) {
      out.Append(header);
      continue;
    }
    EntryValues values = map != nullptr ? map->after : ValuesOf(entry);
    values.local_offset = offset;
    out.Append(PatchCentralHeader(header, values));
  }
}

void WriteEnd(OpenFile& file, const ArchiveLayout& layout, std::uint64_t directory_offset, std::uint64_t directory_size,
              Output& out) {
  if (layout.zip64_end_offset) {
    const std::uint64_t zip64_end = *layout.zip64_end_offset;
    out.CopyFrom(file, layout.DirectoryEnd(), zip64_end);
    const std::uint64_t new_zip64_end = out.at();
    out.Append(PatchZip64End(ReadExactly(file, zip64_end, kZip64EndFixedSize, "the ZIP64 end record"), directory_size,
                             directory_offset));
    out.CopyFrom(file, zip64_end + kZip64EndFixedSize, layout.Zip64LocatorOffset());
    out.Append(PatchZip64Locator(ReadExactly(file, layout.Zip64LocatorOffset(), kZip64LocatorSize, "the ZIP64 locator"),
                                 new_zip64_end));
  } else {
    out.CopyFrom(file, layout.DirectoryEnd(), layout.end_offset);
    if (directory_size >= kSaturated32 || directory_offset >= kSaturated32) {
      const std::uint64_t new_zip64_end = out.at();
      out.Append(MakeZip64End(layout.entries, directory_size, directory_offset));
      out.Append(MakeZip64Locator(new_zip64_end));
    }
  }
  out.Append(PatchEndRecord(ReadExactly(file, layout.end_offset, kEndRecordSize, "the end record"), directory_size,
                            directory_offset));
  out.CopyFrom(file, layout.end_offset + kEndRecordSize, layout.size);
}

void WriteArchive(OpenFile& file, Scan& scan, MapChange change, Output& out) {
  std::uint64_t read = 0;
  for (Planned& map : scan.planned) {
    try {
      out.CopyFrom(file, read, map.before.local_offset);
      read = WriteMapEntry(file, scan.layout, map, change, out);
    } catch (const FormatError& error) {
      throw ArchiveError({}, map.name, error.what());
    }
  }
  out.CopyFrom(file, read, scan.layout.directory_offset);
  const std::uint64_t directory_offset = out.at();
  WriteDirectory(file, scan.layout, scan.planned, out);
  WriteEnd(file, scan.layout, directory_offset, out.at() - directory_offset, out);
}

// Reads the new archive back: its directory whole, and the content of every
// rewritten entry against its CRC-32.
void CheckWritten(const fs::path& written, const Scan& scan) {
  OpenFile file(written, FileAccess::ReadOnly);
  const ArchiveLayout layout = ReadArchiveLayout(file, file.Size());
  if (layout.entries != scan.layout.entries) throw FormatError("the entry count changed");
  CentralDirectory directory(file, layout);
  std::string header;
  std::size_t checked = 0;
  while (directory.Next(header)) {
    const CentralHeader entry = ParseCentralHeader(header);
    const EntryValues values = ValuesOf(entry);
    const LocalEntry local = ReadLocal(file, values, entry.method, layout.directory_offset);
    const auto map = std::find_if(scan.planned.begin(), scan.planned.end(), [&](const Planned& planned) {
      return NewOffset(scan.planned, planned.before.local_offset) == entry.local_offset;
    });
    if (map == scan.planned.end()) continue;
    if (entry.crc != map->after.crc) throw FormatError("a rewritten entry has the wrong CRC-32");
    EntryContent content(file, local.data_offset, entry.compressed_size, entry.method);
    std::vector<char> buffer(kContentSize);
    while (content.Read(buffer) > 0) {
    }
    content.ExpectEnd(entry.crc, entry.size);
    ++checked;
  }
  if (checked != scan.planned.size()) throw FormatError("a rewritten entry is missing");
  file.Close();
}

ArchiveError InvalidArchive(const fs::path& path, const ArchiveError& error) {
  return {path, error.entry(), error.reason()};
}

}  // namespace

bool IsMapEntryName(std::string_view name) {
  constexpr std::string_view kExtension = ".bsp";
  if (name.size() < kExtension.size()) return false;
  return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
                    [](char wanted, char found) { return wanted == std::tolower(static_cast<unsigned char>(found)); });
}

bool Changes(MapChange change, MapSignature found) {
  return found == (change == MapChange::Upgrade ? MapSignature::Version46 : MapSignature::Version47);
}

ArchiveReport RewriteMapArchive(const fs::path& path, MapChange change) {
  OpenFile file(path, FileAccess::ReadOnly);
  file.LockExclusive();
  try {
    Scan scan = ScanArchive(file, path, change);
    if (!scan.planned.empty()) {
      ReplacementFile replacement(path);
      Output out(replacement.file());
      try {
        WriteArchive(file, scan, change, out);
      } catch (const ArchiveError& error) {
        throw InvalidArchive(path, error);
      }
      try {
        CheckWritten(replacement.path(), scan);
      } catch (const FormatError& error) {
        throw ArchiveError(path, {}, std::string("the rewritten archive did not read back right: ") + error.what());
      }
      replacement.Replace();
      scan.report.rewritten = true;
    }
    file.Close();
    return std::move(scan.report);
  } catch (const FormatError& error) {
    throw ArchiveError(path, {}, error.what());
  }
}

ArchiveReport InspectMapArchive(const fs::path& path) {
  OpenFile file(path, FileAccess::ReadOnly);
  try {
    Scan scan = ScanArchive(file, path, std::nullopt);
    file.Close();
    return std::move(scan.report);
  } catch (const FormatError& error) {
    throw ArchiveError(path, {}, error.what());
  }
}

}  // namespace zarnik::zip
