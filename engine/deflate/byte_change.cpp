#include "token_change.h"

#include <zlib.h>

#include <array>
#include <vector>

#include "deflate_error.h"

namespace zarnik::deflate {
namespace {

class Rewriter {
 public:
  Rewriter(std::string_view content, ByteChange change, std::vector<Token>& out)
      : content_(content), change_(change), out_(out) {}

  void Literal(std::uint64_t at) {
    const auto value = at == change_.offset ? change_.value : static_cast<unsigned char>(content_[at]);
    out_.push_back({value, 0});
  }

  // The bytes from `from` to `to` as one match at `distance` where they are
  // at least 3, else as literals.
  void Copy(std::uint64_t from, std::uint64_t to, std::uint16_t distance) {
    if (to - from >= kMinMatch) {
      out_.push_back({static_cast<std::uint16_t>(to - from), distance});
      return;
    }
    for (; from < to; ++from) Literal(from);
  }

  void Match(std::uint64_t at, const Token& token) {
    std::uint64_t piece = at;
    for (std::uint64_t byte = at; byte < at + token.length; ++byte) {
      if (byte == change_.offset || byte - token.distance == change_.offset) {
        Copy(piece, byte, token.distance);
        Literal(byte);
        piece = byte + 1;
      }
    }
    Copy(piece, at + token.length, token.distance);
  }

 private:
  std::string_view content_;
  ByteChange change_;
  std::vector<Token>& out_;
};

// zlib's operator that moves a CRC past `count` more bytes. zlib takes the
// count as a z_off_t, which is 32 bits on Windows, so a longer one is made
// by multiplying operators (applying one to another multiplies them).
uLong ShiftPast(std::uint64_t count) {
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 30;
  uLong shift = crc32_combine_gen(static_cast<z_off_t>(count % kPiece));
  uLong power = crc32_combine_gen(static_cast<z_off_t>(kPiece));
  for (std::uint64_t pieces = count / kPiece; pieces != 0; pieces >>= 1) {
    if ((pieces & 1) != 0) shift = crc32_combine_op(shift, 0, power);
    power = crc32_combine_op(power, 0, power);
  }
  return shift;
}

}  // namespace

bool TouchesByte(std::uint64_t at, const Token& token, std::uint64_t offset) {
  if (token.distance == 0) return at == offset;
  const auto inside = [&](std::uint64_t first) { return first <= offset && offset < first + token.length; };
  return inside(at) || inside(at - token.distance);
}

void RewriteToken(std::uint64_t at, const Token& token, std::string_view content, ByteChange change,
                  std::vector<Token>& out) {
  Rewriter rewriter(content, change, out);
  if (token.distance == 0) {
    rewriter.Literal(at);
  } else {
    rewriter.Match(at, token);
  }
}

bool ApplyByteChange(DeflateBlock& block, std::string_view content, ByteChange change) {
  // A block that ends before the byte, or begins more than a window past
  // it, can neither write it nor copy it.
  if (block.kind == BlockKind::Stored || block.end <= change.offset || block.start > change.offset + kWindowSize) {
    return false;
  }
  bool touched = false;
  std::uint64_t at = block.start;
  for (const Token& token : block.tokens) {
    touched = touched || TouchesByte(at, token, change.offset);
    at += token.distance == 0 ? 1 : token.length;
  }
  if (!touched) return false;

  std::vector<Token> rewritten;
  at = block.start;
  for (const Token& token : block.tokens) {
    if (TouchesByte(at, token, change.offset)) {
      RewriteToken(at, token, content, change, rewritten);
    } else {
      rewritten.push_back(token);
    }
    at += token.distance == 0 ? 1 : token.length;
  }
  block.tokens = std::move(rewritten);

  if (block.kind == BlockKind::Fixed) return false;
  std::array<std::uint32_t, kLiteralSymbols> uses{};
  for (const Token& token : block.tokens)
    ++uses[token.distance == 0 ? token.length : kFirstLengthSymbol + LengthSymbol(token.length)];
  ++uses[kEndOfBlock];
  bool changed = false;
  for (std::size_t symbol = 0; symbol < kLiteralSymbols; ++symbol) {
    if (uses[symbol] == 0 || block.literal_lengths[symbol] != 0) continue;
    if (!AddSymbol(block.literal_lengths, uses, symbol, kMaxCodeLength)) {
      throw DeflateError("a block's code has no room for a new symbol");
    }
    changed = true;
  }
  return changed;
}

std::uint32_t CrcAfterByteChange(std::uint32_t crc, std::uint64_t size, std::uint64_t offset, unsigned char before,
                                 unsigned char after) {
  const Bytef old_byte = before;
  const Bytef new_byte = after;
  const uLong difference = crc32(0, &old_byte, 1) ^ crc32(0, &new_byte, 1);
  return static_cast<std::uint32_t>(crc ^ crc32_combine_op(difference, 0, ShiftPast(size - offset - 1)));
}

}  // namespace zarnik::deflate
