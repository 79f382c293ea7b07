#include "cli/info_run.h"

#include <ostream>

#include "cli/failure_line.h"
#include "cli/map_description.h"
#include "cli/quoted_path.h"
#include "engine/file_error.h"
#include "engine/map_header.h"

namespace zarnik::cli {

InfoRun::InfoRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

void InfoRun::Process(const MapTarget& target) {
  try {
    if (target.walk_error) throw FileError(target.path, target.walk_error);
    const MapHeader header = ReadMapHeader(target.path);
    const bool damaged = !header.damage.empty();
    failed_ = failed_ || damaged;
    if (damaged || !options_.quiet) out_.Line(QuotedPath(target.path) + ": " + DescribeMap(header));
  } catch (const FileError& error) {
    failed_ = true;
    err_ << FailureLine(error) << '\n';
  }
}

}  // namespace zarnik::cli
