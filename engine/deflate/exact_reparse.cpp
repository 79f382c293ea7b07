/*
 * Lists other ways to write parts of a token list, each priced by how many bits it adds or saves
 * under fixed code lengths. Reparses walks the tokens and hands each match, and each literal in
 * the near range, to one Gatherer. Its methods build candidates that produce the same bytes and
 * pass them to Offer, which prices them with TokenBits. The set of deltas seen is shared over the
 * whole walk, so an earlier token's candidate shuts out later ones of equal delta.
 */
#include "exact_reparse.h"

#include "deflate_constants.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace zarnik::deflate {
namespace {

constexpr unsigned kLiteralsAtMost = 16;  // a match written as literals instead
constexpr unsigned kShortenedAtMost = 8;  // bytes of a match written as literals instead
constexpr unsigned kExtendedAtMost = 8;   // literals taken into the match before them

// Gathers the alternatives of one stretch of tokens, keeping the first of
// each delta.
class Gatherer {
 public:
  Gatherer(std::span<const Token> tokens, std::string_view content, const LiteralLengths& literal,
           const DistanceLengths& distance, std::vector<Reparse>& out)
      : tokens_(tokens), content_(content), literal_(literal), distance_(distance), out_(out) {}

  // Offers the tokens [from, to) written as `replacement`.
  void Offer(std::size_t from, std::size_t to, std::vector<Token> replacement) {
    // Signed, since a replacement may be shorter: three literals of 8 bits for a match of 20 bits
    // give +4, for one of 30 bits -6.
    std::int64_t delta = 0;
    for (const Token& token : replacement) {
      const unsigned bits = TokenBits(token, literal_, distance_);
      // Leaving before seen_ is touched keeps an unwritable candidate from blocking a later one
      // with the same delta.
      if (bits == 0) return;
      delta += bits;
    }
    for (std::size_t i = from; i < to; ++i) delta -= TokenBits(tokens_[i], literal_, distance_);
    if (delta == 0 || !seen_.insert(delta).second) return;
    out_.push_back({from, to, std::move(replacement), delta});
  }

  void Literals(std::uint64_t from, std::uint64_t to, std::vector<Token>& out) const {
    for (; from < to; ++from) out.push_back({static_cast<unsigned char>(content_[from]), 0});
  }

  // The match at `index`, which writes from `at`, as literals, split, or
  // shortened at either end.
  void Reshape(std::size_t index, std::uint64_t at) {
    const Token& match = tokens_[index];
    // Any part of a match can keep its distance, because each of its bytes equals the one that far
    // back.
    const auto piece = [&](unsigned length) { return Token{static_cast<std::uint16_t>(length), match.distance}; };
    if (match.length <= kLiteralsAtMost) {
      std::vector<Token> literals;
      Literals(at, at + match.length, literals);
      Offer(index, index + 1, std::move(literals));
    }
    // Both pieces must reach kMinMatch, so a length of 6 splits only as 3 and 3, and a length of 5
    // not at all.
    for (unsigned split = kMinMatch; split + kMinMatch <= match.length; ++split) {
      Offer(index, index + 1, {piece(split), piece(match.length - split)});
    }
    // What stays a match must still reach kMinMatch: a length of 4 allows a cut of 1 only.
    for (unsigned cut = 1; cut <= kShortenedAtMost && cut + kMinMatch <= match.length; ++cut) {
      std::vector<Token> tail_cut = {piece(match.length - cut)};
      Literals(at + match.length - cut, at + match.length, tail_cut);
      Offer(index, index + 1, std::move(tail_cut));
      std::vector<Token> head_cut;
      Literals(at, at + cut, head_cut);
      head_cut.push_back(piece(match.length - cut));
      Offer(index, index + 1, std::move(head_cut));
    }
  }

  // The match at `index` taking in the literals after it that its distance
  // copies too.
  void Extend(std::size_t index, std::uint64_t at) {
    const Token& match = tokens_[index];
    std::uint64_t end = at + match.length;
    for (std::size_t next = index + 1; next < tokens_.size() && next - index <= kExtendedAtMost; ++next) {
      // The literal check comes before the content check: a literal at `next` writes
      // content_[end], so that index is in range. One mismatch ends the search, as every longer
      // match would have to copy that byte too.
      if (tokens_[next].distance != 0 || end - at >= kMaxMatch || content_[end] != content_[end - match.distance]) {
        return;
      }
      ++end;
      // With a match of 10 and two fitting literals, this offers 11 in place of two tokens, then
      // 12 in place of three.
      Offer(index, next + 1, {{static_cast<std::uint16_t>(end - at), match.distance}});
    }
  }

  // The match at `index` copying the same bytes from another distance.
  void Move(std::size_t index, std::uint64_t at) {
    const Token& match = tokens_[index];
    const auto farthest = static_cast<unsigned>(std::min<std::uint64_t>(at, kWindowSize));
    for (unsigned distance = 1; distance <= farthest; ++distance) {
      if (distance == match.distance || content_[at] != content_[at - distance]) continue;
      // Comparing finished content also holds for a distance shorter than the match, where the
      // copy reads bytes it has just written. The test of the first byte above spares most of
      // these calls.
      if (std::memcmp(content_.data() + at, content_.data() + at - distance, match.length) != 0) continue;
      Offer(index, index + 1, {{match.length, static_cast<std::uint16_t>(distance)}});
    }
  }

  // The literals from `index` on, which write from `at`, joined into a
  // match wherever the same bytes occur before them.
  void Join(std::size_t index, std::uint64_t at) {
    // Each literal writes one byte, so `run` counts tokens and bytes alike, and a match of
    // `length` bytes replaces exactly `length` tokens.
    std::size_t run = 0;
    while (index + run < tokens_.size() && tokens_[index + run].distance == 0 && run < kMaxMatch) ++run;
    if (run < kMinMatch) return;
    const auto farthest = static_cast<unsigned>(std::min<std::uint64_t>(at, kWindowSize));
    for (unsigned distance = 1; distance <= farthest; ++distance) {
      std::size_t same = 0;
      while (same < run && content_[at + same] == content_[at + same - distance]) ++same;
      // Each shorter prefix is offered too, since each replaces a different number of literals and
      // so may give a new delta.
      for (std::size_t length = kMinMatch; length <= same; ++length) {
        Offer(index, index + length, {{static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)}});
      }
    }
  }

 private:
  std::span<const Token> tokens_;
  std::string_view content_;
  const LiteralLengths& literal_;
  const DistanceLengths& distance_;
  std::vector<Reparse>& out_;
  std::set<std::int64_t> seen_;
};

}  // namespace

unsigned TokenBits(const Token& token, const LiteralLengths& literal, const DistanceLengths& distance) {
  // A distance of 0 marks a literal, whose byte value is held in `length`.
  if (token.distance == 0) return literal[token.length];
  const unsigned length_symbol = LengthSymbol(token.length);
  const unsigned distance_symbol = DistanceSymbol(token.distance);
  // Without this test a missing code would add nothing to the sum, and the token would look cheap
  // instead of impossible.
  if (literal[257 + length_symbol] == 0 || distance[distance_symbol] == 0) return 0;
  return literal[257 + length_symbol] + kLengthExtra[length_symbol] + distance[distance_symbol] +
         kDistanceExtra[distance_symbol];
}

std::vector<Reparse> Reparses(std::span<const Token> tokens, std::span<const std::uint64_t> at,
                              std::string_view content, const LiteralLengths& literal, const DistanceLengths& distance,
                              std::size_t from, std::size_t to, std::size_t near_from, std::size_t near_to) {
  std::vector<Reparse> found;
  Gatherer gatherer(tokens, content, literal, distance, found);
  for (std::size_t index = from; index < to; ++index) {
    if (tokens[index].distance == 0) {
      // Join and Move may try every distance back to a full window, so only near tokens get them.
      // The run that Join measures may go on past near_to and `to`.
      if (near_from <= index && index < near_to) gatherer.Join(index, at[index]);
      continue;
    }
    gatherer.Reshape(index, at[index]);
    gatherer.Extend(index, at[index]);
    if (near_from <= index && index < near_to) gatherer.Move(index, at[index]);
  }
  return found;
}

}  // namespace zarnik::deflate
