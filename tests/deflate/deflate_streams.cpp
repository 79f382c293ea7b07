/*
 * Splices one byte change into a raw deflate stream held in memory, joins the new head to the
 * original's bytes from the cut on, and inflates the whole. A fallback or an impossible cut ends
 * the check at once; faults in the joined stream are gathered into one text.
 */
#include "deflate/deflate_streams.h"

#include <stdexcept>
#include <variant>

namespace zarnik::test {

SpliceOutcome SpliceAndCheck(const std::string& stream, const std::string& content, deflate::ByteChange change) {
  const auto result =
      deflate::SpliceByteChange(SourceOver(stream), stream.size(), content.size(), Crc32(content), change);
  if (const auto* fallback = std::get_if<deflate::SpliceFallback>(&result)) {
    return {"fell back (" + std::to_string(static_cast<int>(*fallback)) + ")", {}, 0, {}};
  }
  const auto& spliced = std::get<deflate::SplicedStream>(result);
  // Checked before the joining, where substr would throw and the count of kept bytes wrap around.
  // A cut right at the end is allowed and keeps nothing.
  if (spliced.kept_from > stream.size()) return {"keeps bytes from past the stream's end", {}, 0, {}};
  SpliceOutcome outcome{
      {}, spliced.head + stream.substr(spliced.kept_from), stream.size() - spliced.kept_from, spliced.exact};
  std::string wanted = content;
  wanted[change.offset] = static_cast<char>(change.value);
  try {
    if (Inflate(outcome.stream) != wanted) outcome.problems += "inflates to other content; ";
  } catch (const std::exception& error) {
    outcome.problems += std::string(error.what()) + "; ";
  }
  if (spliced.crc != Crc32(wanted)) outcome.problems += "wrong CRC-32; ";
  if (spliced.compressed_size != outcome.stream.size()) outcome.problems += "wrong compressed size; ";
  return outcome;
}

}  // namespace zarnik::test
