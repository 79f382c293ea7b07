/*
 * Turns each target into one count and at most one line of text. Process catches a FileError,
 * counts it and goes on to the next target; other exceptions leave it. ProcessFile sorts the rest
 * by signature, and PrintSummary reads the counts, so it belongs after the last Process.
 */
#include "cli/upgrade_run.h"

#include <ostream>

#include "engine/file_error.h"
#include "engine/path_text.h"
#include "engine/upgrade_file.h"

namespace zarnik::cli {

UpgradeRun::UpgradeRun(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

void UpgradeRun::Process(const MapTarget& target) {
  try {
    // Thrown here so that a failed folder walk is reported and counted like a failed file.
    if (target.walk_error) throw FileError(target.path, target.walk_error);
    ProcessFile(target.path);
  } catch (const FileError& error) {
    ++failed_;
    err_ << "zarnik-cli: " << error.what() << '\n';
  }
}

void UpgradeRun::ProcessFile(const std::filesystem::path& path) {
  // A dry run only reads the signature; otherwise the signature found by the upgrade decides the
  // wording.
  const MapSignature found = options_.dry_run ? ReadMapSignature(path) : UpgradeMapFile(path).found;
  switch (found) {
    case MapSignature::Version46:
      ++upgraded_;
      Say(options_.dry_run ? "would upgrade " : "upgraded  ", path);
      return;
    case MapSignature::Version47:
      ++unchanged_;
      Say("unchanged ", path, " (already version 47)");
      return;
    case MapSignature::Other:
      ++unchanged_;
      Say("unchanged ", path, " (not a version 46 map)");
      return;
  }
}

void UpgradeRun::Say(std::string_view verb, const std::filesystem::path& path, std::string_view why) {
  if (!options_.quiet) out_ << verb << PathText(path) << why << '\n';
}

void UpgradeRun::PrintSummary() const {
  // Zero targets still print a summary of zeros; 1 + 0 + 0 prints none.
  if (options_.quiet || upgraded_ + unchanged_ + failed_ == 1) return;
  out_ << upgraded_ << (options_.dry_run ? " would be upgraded, " : " upgraded, ") << unchanged_ << " unchanged, "
       << failed_ << " failed\n";
}

}  // namespace zarnik::cli
