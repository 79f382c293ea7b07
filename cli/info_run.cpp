/*
 * Describes each target on `out_` and records in `failed_` whether any went wrong. A plain map
 * gives one line from its header; an archive gives one for each map inside, after what is said of
 * the archive itself. A file error or archive error is thrown, caught by ProcessTarget and told on
 * `err_`, while damage and unreadable entries are told on `out_`.
 */
#include "info_run.h"

#include <ostream>

#include "engine/bsp/map_header.h"
#include "engine/upgrade/map_archive.h"
#include "failure_line.h"
#include "map_description.h"
#include "quoted_path.h"

namespace zarnik::cli {

// Holds references only: `options`, `out` and `err` must outlive this object.
InfoRun::InfoRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

void InfoRun::Process(const MapTarget& target) {
  // A skipped link is no failure: `failed_` stays as it was.
  if (target.skipped_link) {
    if (!options_.quiet) out_.Line(QuotedPath(target.path) + ": skipped" + kSkippedLink);
    return;
  }
  const bool done = ProcessTarget(target, err_, [this](const os::FileLocation& location, bool archive) {
    const std::filesystem::path& path = location.path;
    if (!archive) return Tell(QuotedPath(path), upgrade::ReadMapHeader(location));
    const upgrade::ArchiveHeaders headers = upgrade::ReadArchiveMapHeaders(
        location, options_.check ? upgrade::MapReading::Whole : upgrade::MapReading::Header);
    const std::vector<upgrade::MapEntryHeader>& maps = headers.maps;
    if (!options_.quiet) TellOtherBytes(QuotedPath(path), headers);
    if (maps.empty() && !options_.quiet) out_.Line(QuotedPath(path) + ": no maps inside");
    for (const upgrade::MapEntryHeader& map : maps) {
      const std::string name = QuotedPath(path) + ":" + QuotedText(map.name);
      // An unreadable entry is told even when quiet, and the maps after it still get their lines.
      if (map.unreadable.empty()) {
        Tell(name, map.header);
      } else {
        failed_ = true;
        out_.Line(name + ": " + map.unreadable);
      }
    }
  });
  if (!done) failed_ = true;
}

void InfoRun::TellOtherBytes(const std::string& name, const upgrade::ArchiveHeaders& headers) {
  const auto bytes = [](std::uint64_t count) {
    // 1,000 bytes, as a person reads a count.
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in where a multiple of three digits is left: 1234567 gets one with 6 left and
      // one with 3 left, giving 1,234,567.
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    return grouped + (count == 1 ? " byte" : " bytes");
  };
  if (headers.bytes_in_front > 0) {
    out_.Line(name + ": " + bytes(headers.bytes_in_front) +
              " in front of the archive (a self-extracting program, or another archive), kept as they are");
  }
  if (headers.bytes_behind > 0) {
    out_.Line(name + ": " + bytes(headers.bytes_behind) + " behind the archive's end record, kept as they are");
  }
  if (headers.journal) {
    out_.Line(name + ": an upgrade or revert of it was cut off, and left " + QuotedPath(*headers.journal) +
              "; its maps are told as they now are, and the next upgrade or revert puts it back first");
  }
}

// Damage is told even when quiet, and `failed_`, once true, stays true whatever later maps are.
void InfoRun::Tell(const std::string& name, const bsp::MapHeader& header) {
  const bool damaged = !header.damage.empty();
  failed_ = failed_ || damaged;
  if (damaged || !options_.quiet) out_.Line(name + ": " + DescribeMap(header));
}

}  // namespace zarnik::cli
