#include "cli/info_run.h"

#include <ostream>

#include "cli/failure_line.h"
#include "cli/map_description.h"
#include "cli/quoted_path.h"
#include "engine/file_error.h"
#include "engine/map_header.h"
#include "engine/zip/map_archive.h"

namespace zarnik::cli {

InfoRun::InfoRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

void InfoRun::Process(const MapTarget& target) {
  try {
    if (target.walk_error) throw FileError(target.path, target.walk_error);
    if (IsMapArchive(target.path)) {
      const std::vector<zip::MapEntryHeader> maps = zip::ReadArchiveMapHeaders(target.path);
      if (maps.empty() && !options_.quiet) out_.Line(QuotedPath(target.path) + ": no maps inside");
      for (const zip::MapEntryHeader& map : maps) {
        Tell(QuotedPath(target.path) + ":" + ShellQuoted(map.name), map.header);
      }
    } else {
      Tell(QuotedPath(target.path), ReadMapHeader(target.path));
    }
  } catch (const FileError& error) {
    failed_ = true;
    err_ << FailureLine(error) << '\n';
  } catch (const zip::ArchiveError& error) {
    failed_ = true;
    err_ << FailureLine(error) << '\n';
  }
}

void InfoRun::Tell(const std::string& name, const MapHeader& header) {
  const bool damaged = !header.damage.empty();
  failed_ = failed_ || damaged;
  if (damaged || !options_.quiet) out_.Line(name + ": " + DescribeMap(header));
}

}  // namespace zarnik::cli
