// The fuzz targets' input layer: turns arbitrary bytes into derive inputs
// that are likely to be struct or enum definitions (with attributes,
// generics, where-clauses, field and variant lists and `wexel` settings),
// while raw chunks of the bytes still let any text appear anywhere; and
// wraps runs of trees in invisible groups the way declarative macros hand
// their fragments over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tokens/token.h"

namespace wexel::fuzz {

// Reads choices from the fuzzer's bytes. Past the end every read gives 0,
// so that a short input still makes a whole definition.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  // A choice among `n` (0 when `n` is 0).
  size_t below(size_t n) { return n == 0 ? 0 : byte() % n; }
  // Up to `max` raw bytes, the count given by one byte.
  std::string_view chunk(size_t max);
  // Everything not read yet.
  std::string_view rest();
  bool at_end() const { return p_ >= end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The text of a struct- or enum-like definition made from the choices in
// `in`.
std::string definition_text(ByteReader& in);

// The text of a `wexel` attribute's contents (what goes between `#[` and
// `]`) made from the choices in `in`.
std::string attribute_text(ByteReader& in);

// Wraps runs of one to three trees of the streams near the top in
// invisible groups, and sometimes inserts an empty one; `density` (0..15)
// sets how often, `seed` picks where. The new groups take span ids from
// `next_span` on, as the compiler gives each fragment its own span; the
// nesting grows by a few levels at most.
void wrap_in_invisible_groups(TokenStream& stream, unsigned density, uint64_t seed, uint32_t& next_span);

// A 64-bit hash of the bytes, to seed choices that need no bytes of their own.
uint64_t hash_bytes(const uint8_t* data, size_t size);

}  // namespace wexel::fuzz
