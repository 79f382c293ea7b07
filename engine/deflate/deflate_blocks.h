#pragma once

// Takes a deflate stream apart block by block: each block's kind, its code
// lengths, where it begins and ends (in the stream's bits and in the
// content), and its literals and matches, as the compressor chose them.

#include <cstdint>
#include <string>
#include <vector>

#include "bit_reader.h"
#include "bit_writer.h"
#include "deflate_codes.h"
#include "huffman_decoder.h"

namespace zarnik::deflate {

// A literal byte (distance 0, the byte in `length`) or a match.
struct Token {
  std::uint16_t length;
  std::uint16_t distance;

  friend bool operator==(const Token&, const Token&) = default;
};

enum class BlockKind { Stored, Fixed, Dynamic };

struct DeflateBlock {
  BlockKind kind = BlockKind::Stored;
  bool final = false;
  std::uint64_t start_bit = 0;  // in the stream
  std::uint64_t end_bit = 0;
  std::uint64_t start = 0;  // in the content
  std::uint64_t end = 0;
  // A dynamic block's codes as its header gives them, and the header itself
  // as it was read, from the literal count to the last code length.
  std::size_t literal_count = 0;
  std::size_t distance_count = 0;
  LiteralLengths literal_lengths{};
  DistanceLengths distance_lengths{};
  CodeLengthLengths code_length_lengths{};
  BitWriter header;
  std::vector<Token> tokens;  // none for a stored block, whose bytes are in the content
};

class BlockDecoder {
 public:
  // Keeps the content decoded, up to `content_limit` bytes; more throws
  // DeflateLimitError.
  BlockDecoder(BitReader& reader, std::size_t content_limit);

  // Decodes the next block. Throws DeflateError for a stream that is not
  // valid deflate; the caller stops after the final block.
  void Next(DeflateBlock& block);

  // The same in steps: the block's header (and a stored block's bytes),
  // then for a coded block one token at a time, in the codes of the block
  // last begun, false at its end; block.end_bit and block.end stay unset.
  void Begin(DeflateBlock& block);
  bool NextToken(DeflateBlock& block);

  // Everything decoded so far.
  const std::string& content() const { return content_; }

 private:
  void ReadStored();
  void ReadDynamicHeader(DeflateBlock& block);
  void Grow(std::size_t count);

  BitReader& reader_;
  HuffmanDecoder literals_;
  HuffmanDecoder distances_;
  std::size_t content_limit_;
  std::string content_;
};

}  // namespace zarnik::deflate
