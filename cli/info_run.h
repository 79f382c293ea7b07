#pragma once

#include <iosfwd>
#include <string>

#include "checked_output.h"
#include "command_line.h"
#include "engine/bsp/map_header.h"
#include "engine/upgrade/map_archive.h"
#include "map_targets.h"

namespace zarnik::cli {

// --info: one line per target telling what the file is; a damaged or
// unreadable file counts as a failure.
class InfoRun {
 public:
  InfoRun(const Options& options, CheckedOutput& out, std::ostream& err);

  void Process(const MapTarget& target);
  bool AnyFailed() const { return failed_; }

 private:
  void Tell(const std::string& name, const bsp::MapHeader& header);
  // A line each for bytes in front of an archive and behind it.
  void TellOtherBytes(const std::string& name, const upgrade::ArchiveHeaders& headers);

  const Options& options_;
  CheckedOutput& out_;
  std::ostream& err_;
  bool failed_ = false;
};

}  // namespace zarnik::cli
