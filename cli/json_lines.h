#pragma once

// zarnik-cli --json: one JSON object a line (JSON Lines) for each file or
// map entry, and a last one with the tally, for programs to read. A name is
// given as text; one that is not UTF-8 is given as text with U+FFFD where
// its bytes are not, and beside it exactly, as "..._bytes" in hex.

#include <filesystem>
#include <optional>
#include <string>

namespace zarnik::cli {

struct JsonResult {
  std::filesystem::path path;
  std::optional<std::string> entry;  // a map inside a pack, its name as stored
  std::string outcome;               // "upgraded", "would upgrade", "unchanged", "failed", "skipped", ...
  std::optional<int> version_before;
  std::optional<int> version_after;
  std::string reason;  // why it is unchanged, failed or skipped; empty when there is nothing to say
};

std::string JsonLine(const JsonResult& result);

struct JsonTally {
  std::string change;  // "upgrade" or "revert"
  bool dry_run;
  int changed;
  int unchanged;
  int failed;
  // The packs changed (in a dry run: to be changed) where they lie, and
  // those written anew.
  int packs_patched_in_place;
  int packs_rewritten;
};

std::string JsonSummaryLine(const JsonTally& tally);

}  // namespace zarnik::cli
