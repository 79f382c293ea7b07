#include "json_lines.h"

#include <nlohmann/json.hpp>

#include "engine/os/path_text.h"
#include "engine/os/utf8.h"

namespace zarnik::cli {
namespace {

using Json = nlohmann::ordered_json;

// The name as text and, where it is not UTF-8, its bytes exactly beside it.
void PutName(Json& object, const std::string& key, const std::string& bytes) {
  object[key] = bytes;
  if (os::IsUtf8(bytes)) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  object[key + "_bytes"] = hex;
}

// One line, whatever the text holds: control characters are escaped, and
// bytes that are not UTF-8 become U+FFFD (their exact form is beside them).
std::string Dumped(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string JsonLine(const JsonResult& result) {
  Json object;
  PutName(object, "path", os::PathText(result.path));
  if (result.entry) PutName(object, "entry", *result.entry);
  object["outcome"] = result.outcome;
  object["version_before"] = result.version_before ? Json(*result.version_before) : Json();
  object["version_after"] = result.version_after ? Json(*result.version_after) : Json();
  if (!result.reason.empty()) PutName(object, "reason", result.reason);
  return Dumped(object);
}

std::string JsonSummaryLine(const JsonTally& tally) {
  Json summary;
  summary["change"] = tally.change;
  summary["dry_run"] = tally.dry_run;
  summary["changed"] = tally.changed;
  summary["unchanged"] = tally.unchanged;
  summary["failed"] = tally.failed;
  return Dumped(Json{{"summary", summary}});
}

}  // namespace zarnik::cli
