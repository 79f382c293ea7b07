#include "in_place_change.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <variant>

#include "engine/deflate/stream_splice.h"
#include "engine/zip/archive_layout.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/zip_error.h"
#include "entry_rewrite.h"

namespace zarnik::upgrade {
namespace {

// Differing bytes closer than this are written as one region, so that a
// head whose codes changed throughout is a few regions, not hundreds.
constexpr std::size_t kJoinedGap = 16;
// Each thread holds one map's head, its content and its tokens, some 3 MiB
// at their most on real packs: three keep a run's memory under 16 MiB.
constexpr unsigned kMostThreads = 3;

// Works out the splice of each deflated map of `changes` that `known` does
// not hold yet, on as many threads as the machine runs at once (at most a
// few), since a pack holds many maps and each splice reads and searches
// only its own map's head. What fails is left out, for the caller to meet
// again in its own order.
void SpliceAhead(os::OpenFile& file, const zip::ArchiveContents& contents, const std::vector<EntryChange>& changes,
                 KnownSplices& known) {
  std::vector<const EntryChange*> todo;
  for (const EntryChange& change : changes) {
    if (contents.entries[change.entry].method == zip::kMethodDeflated && !known.contains(change.entry)) {
      todo.push_back(&change);
    }
  }
  std::vector<std::optional<deflate::SpliceResult>> done(todo.size());
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> threads;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    for (std::size_t i = 0; i < std::min<std::size_t>(count, todo.size()); ++i) {
      threads.emplace_back([&] {
        for (std::size_t taken; (taken = next++) < todo.size();) {
          try {
            done[taken] = SpliceEntry(file, contents.entries[todo[taken]->entry], todo[taken]->change);
          } catch (...) {
            // Thrown again where the map's turn comes.
          }
        }
      });
    }
  }
  for (std::size_t i = 0; i < todo.size(); ++i) {
    if (done[i]) known.insert_or_assign(todo[i]->entry, std::move(*done[i]));
  }
}

// The regions where `after` differs from `before`, both read from `offset`.
void AddDifferences(std::uint64_t offset, const std::string& before, const std::string& after,
                    std::vector<os::PatchRegion>& regions) {
  for (std::size_t at = 0; at < before.size();) {
    if (before[at] == after[at]) {
      ++at;
      continue;
    }
    // One past the region's last differing byte.
    std::size_t end = at + 1;
    for (std::size_t look = end; look < before.size() && look - end <= kJoinedGap; ++look) {
      if (before[look] != after[look]) end = look + 1;
    }
    regions.push_back({offset + at, before.substr(at, end - at), after.substr(at, end - at)});
    at = end;
  }
}

// The new CRC-32 of a stored map, its changed byte added to `regions`.
std::uint32_t ChangeStored(os::OpenFile& file, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                           std::vector<os::PatchRegion>& regions) {
  const std::uint64_t at = entry.data_offset + change.offset;
  const std::string old_byte = zip::ReadExactly(file, at, 1, "the map's data");
  regions.push_back({at, old_byte, std::string(1, static_cast<char>(change.value))});
  return deflate::CrcAfterByteChange(entry.values.crc, entry.values.size, change.offset,
                                     static_cast<unsigned char>(old_byte[0]), change.value);
}

// The new CRC-32 of a deflated map whose stream keeps its length, the bytes
// of its new head that differ added to `regions`; nothing when its length
// cannot be kept.
std::optional<std::uint32_t> ChangeDeflated(os::OpenFile& file, const zip::ArchiveEntry& entry,
                                            const EntryChange& change, std::vector<os::PatchRegion>& regions,
                                            KnownSplices& known) {
  auto found = known.find(change.entry);
  if (found == known.end()) found = known.emplace(change.entry, SpliceEntry(file, entry, change.change)).first;
  const deflate::SpliceResult& outcome = found->second;
  const auto* spliced = std::get_if<deflate::SplicedStream>(&outcome);
  if (spliced == nullptr || !spliced->exact || spliced->compressed_size != entry.values.compressed_size ||
      spliced->head.size() != spliced->kept_from) {
    return std::nullopt;
  }
  AddDifferences(entry.data_offset, zip::ReadExactly(file, entry.data_offset, spliced->head.size(), "the map's data"),
                 spliced->head, regions);
  return spliced->crc;
}

}  // namespace

std::optional<std::vector<os::PatchRegion>> InPlaceChanges(os::OpenFile& file, const zip::ArchiveContents& contents,
                                                           const std::vector<EntryChange>& changes,
                                                           KnownSplices& known) {
  SpliceAhead(file, contents, changes, known);
  std::vector<os::PatchRegion> regions;
  for (const EntryChange& change : changes) {
    const zip::ArchiveEntry& entry = contents.entries[change.entry];
    try {
      std::uint32_t crc = 0;
      if (entry.method == zip::kMethodDeflated) {
        const std::optional<std::uint32_t> deflated = ChangeDeflated(file, entry, change, regions, known);
        if (!deflated) return std::nullopt;
        crc = *deflated;
      } else {
        crc = ChangeStored(file, entry, change.change, regions);
      }
      for (os::PatchRegion& field : zip::CrcChanges(file, entry, crc)) regions.push_back(std::move(field));
    } catch (const zip::FormatError& damage) {
      if (!damage.entry().empty()) throw;
      throw zip::FormatError(damage, entry.name);
    }
  }
  return regions;
}

}  // namespace zarnik::upgrade
