// Rust source text to token trees, accepting exactly what the compiler's
// lexer accepts for edition 2021 code.
#pragma once

#include <cstdint>
#include "base/string.h"
#include "base/vec.h"

#include "base/expected.h"
#include "tokens/token.h"

namespace wexel {

// A rejected text: what was wrong, and where (1-based line and column,
// columns counted in characters).
struct LexError {
  String message;
  uint32_t line = 0;
  uint32_t column = 0;
};

struct SourceLocation {
  uint32_t line = 0;
  uint32_t column = 0;
  // Bytes from the start of the text as lexed: without a leading byte
  // order mark, every CR LF read as LF.
  uint32_t offset = 0;
};

// Gives every lexed token a span of its own and remembers where it started,
// so that errors can be reported as FILE:LINE:COL. Span ids start at 1; one
// map may collect the tokens of several texts.
class SourceMap {
 public:
  Span add(SourceLocation location) {
    locations_.push_back(location);
    return Span{static_cast<uint32_t>(locations_.size())};
  }
  // The location of a span this map made, or null (the call site included).
  // A span located at one of them (Span::located_at_call_site) has its
  // location.
  const SourceLocation* find(Span span) const {
    span = span.location();
    if (span.id == 0 || span.id > locations_.size()) return nullptr;
    return &locations_[span.id - 1];
  }

 private:
  Vec<SourceLocation> locations_;
};

// Lexes `text`; every token carries the call-site span, as tokens parsed from
// text inside a proc macro do.
Expected<TokenStream, LexError> lex(Str text);

// Lexes `text` as lex(text) does and appends the trees to `out`, without a
// stream of their own in between. On a lex error `out` is left as it was.
Expected<Unit, LexError> lex_append(Str text, TokenStream& out);

// Lexes `text` as lex_append does, but gives each token (and each group, at
// its opening delimiter) the span whose id is 1 + the byte offset where it
// starts in the text as lexed (see SourceLocation::offset), for a caller
// that gives the tokens their real spans from that.
Expected<Unit, LexError> lex_append_offsets(Str text, TokenStream& out);

// Lexes `text`, giving each token (and each group, at its opening delimiter)
// a new span recorded in `map`. Line and column counting starts at
// `first_line`/1.
Expected<TokenStream, LexError> lex(Str text, SourceMap& map, uint32_t first_line = 1);

}  // namespace wexel
