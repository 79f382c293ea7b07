#include "engine/zip/map_archive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "engine/file_error.h"
#include "engine/platform_file.h"
#include "engine/signature.h"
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
constexpr int kReopenAttempts = 16;

// A map entry as the central directory has it, and the first bytes of its
// content.
struct MapInArchive {
  std::string name;
  std::uint16_t method;
  std::uint16_t flags;
  EntryValues before;
  std::string head;
};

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
  std::vector<MapInArchive> maps;
};

struct Examined {
  Scan scan;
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

std::string HeadOf(OpenFile& file, const LocalEntry& local, const EntryValues& entry, std::uint16_t method) {
  EntryContent content(file, local.data_offset, entry.compressed_size, method);
  std::string head(kMapHeadSize, '\0');
  head.resize(content.Read(head));
  return head;
}

// Reads the central directory and the first bytes of every map entry.
Scan ScanArchive(OpenFile& file, const fs::path& path) {
  Scan scan{ReadArchiveLayout(file, file.Size()), {}};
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
      scan.maps.push_back(
          {std::move(name), entry.method, entry.flags, values, HeadOf(file, local, values, entry.method)});
    } catch (const FormatError& error) {
      throw ArchiveError(path, std::string(entry.name), error.what());
    }
  }
  return scan;
}

Examined Examine(OpenFile& file, const fs::path& path, VersionChange change) {
  Examined examined{ScanArchive(file, path), {}, {}};
  for (const MapInArchive& map : examined.scan.maps) {
    const ChangeResult result = ExamineMap(map.head, map.before.size, change);
    examined.report.maps.push_back({map.name, result});
    if (result == ChangeResult::Changed) examined.planned.push_back({map.name, map.method, map.flags, map.before});
  }
  std::sort(examined.planned.begin(), examined.planned.end(),
            [](const Planned& a, const Planned& b) { return a.before.local_offset < b.before.local_offset; });
  return examined;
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
std::uint64_t WriteMapEntry(OpenFile& file, const ArchiveLayout& layout, Planned& map, VersionChange change,
                            Output& out) {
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
  const char version = (change == VersionChange::Upgrade ? NewSignature : OldSignature)[kVersionOffset];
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

void WriteArchive(OpenFile& file, Examined& examined, VersionChange change, Output& out) {
  const ArchiveLayout& layout = examined.scan.layout;
  std::uint64_t read = 0;
  for (Planned& map : examined.planned) {
    try {
      out.CopyFrom(file, read, map.before.local_offset);
      read = WriteMapEntry(file, layout, map, change, out);
    } catch (const FormatError& error) {
      throw ArchiveError({}, map.name, error.what());
    }
  }
  out.CopyFrom(file, read, layout.directory_offset);
  const std::uint64_t directory_offset = out.at();
  WriteDirectory(file, layout, examined.planned, out);
  WriteEnd(file, layout, directory_offset, out.at() - directory_offset, out);
}

// Reads the new archive back: its directory whole, and the content of every
// rewritten entry against its CRC-32. Through the handle it was written by,
// since on Windows no second one can be opened.
void CheckWritten(OpenFile& file, const Examined& examined) {
  const std::vector<Planned>& planned = examined.planned;
  const ArchiveLayout layout = ReadArchiveLayout(file, file.Size());
  if (layout.entries != examined.scan.layout.entries) throw FormatError("the entry count changed");
  CentralDirectory directory(file, layout);
  std::string header;
  std::size_t checked = 0;
  while (directory.Next(header)) {
    const CentralHeader entry = ParseCentralHeader(header);
    const EntryValues values = ValuesOf(entry);
    const LocalEntry local = ReadLocal(file, values, entry.method, layout.directory_offset);
    const auto map = std::find_if(planned.begin(), planned.end(), [&](const Planned& candidate) {
      return NewOffset(planned, candidate.before.local_offset) == entry.local_offset;
    });
    if (map == planned.end()) continue;
    if (entry.crc != map->after.crc) throw FormatError("a rewritten entry has the wrong CRC-32");
    EntryContent content(file, local.data_offset, entry.compressed_size, entry.method);
    std::vector<char> buffer(kContentSize);
    while (content.Read(buffer) > 0) {
    }
    content.ExpectEnd(entry.crc, entry.size);
    ++checked;
  }
  if (checked != planned.size()) throw FormatError("a rewritten entry is missing");
}

// Writes the new archive, checks it and puts it in the old one's place.
void Rewrite(OpenFile& file, const fs::path& path, Examined& examined, VersionChange change) {
  ReplacementFile replacement(path);
  Output out(replacement.file());
  try {
    WriteArchive(file, examined, change, out);
  } catch (const ArchiveError& error) {
    throw ArchiveError(path, error.entry(), error.reason());
  }
  try {
    CheckWritten(replacement.file(), examined);
  } catch (const FormatError& error) {
    throw ArchiveError(path, {}, std::string("the rewritten archive did not read back right: ") + error.what());
  }
  replacement.Replace(file);
}

bool AnyChanges(const ArchiveReport& report) {
  return std::any_of(report.maps.begin(), report.maps.end(),
                     [](const MapEntryResult& map) { return map.result == ChangeResult::Changed; });
}

// Runs `step`, reporting a malformed archive as the archive's error.
template <typename Step>
auto AsArchiveError(const fs::path& path, Step step) {
  try {
    return step();
  } catch (const FormatError& error) {
    throw ArchiveError(path, {}, error.what());
  }
}

}  // namespace

bool IsMapEntryName(std::string_view name) {
  constexpr std::string_view kExtension = ".bsp";
  if (name.size() < kExtension.size()) return false;
  return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
                    [](char wanted, char found) { return wanted == std::tolower(static_cast<unsigned char>(found)); });
}

ArchiveReport ChangeArchiveMaps(const fs::path& path, VersionChange change, ChangeMode mode) {
  return AsArchiveError(path, [&] {
    std::optional<OpenFile> file;
    // Another run may have put a rewritten archive in this one's place while
    // this one waited for the lock: then the new one is opened.
    for (int attempt = 0; !file; ++attempt) {
      try {
        file.emplace(path, FileAccess::ReadWrite);
      } catch (const FileError& refused) {
        if (!platform::IsWriteRefusal(refused.code())) throw;
        OpenFile look(path, FileAccess::ReadOnly);
        ArchiveReport report = Examine(look, path, change).report;
        look.Close();
        if (AnyChanges(report)) throw;
        return report;
      }
      file->LockExclusive();
      if (!file->IsAt(path) && attempt < kReopenAttempts) file.reset();
    }
    Examined examined = Examine(*file, path, change);
    if (mode == ChangeMode::Write && !examined.planned.empty()) {
      Rewrite(*file, path, examined, change);
      examined.report.rewritten = true;
    } else {
      file->Close();
    }
    return std::move(examined.report);
  });
}

std::vector<MapEntryHeader> ReadArchiveMapHeaders(const fs::path& path) {
  return AsArchiveError(path, [&] {
    OpenFile file(path, FileAccess::ReadOnly);
    std::vector<MapEntryHeader> headers;
    for (const MapInArchive& map : ScanArchive(file, path).maps) {
      headers.push_back({map.name, ParseMapHeader(map.head, map.before.size)});
    }
    file.Close();
    return headers;
  });
}

}  // namespace zarnik::zip
