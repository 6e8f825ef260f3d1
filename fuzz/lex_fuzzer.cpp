// The lexer on arbitrary bytes. Every text ends as trees or as a lex error
// with a position inside the text; trees render to a text that lexes back to
// the same trees (up to the CR LF a line continuation can leave in a
// string); the source map gives every tree a location, in text order; and
// CR LF line ends lex exactly as LF ones.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tokens/lexer.h"
#include "tokens/render.h"

namespace {

using namespace wexel;
using namespace wexel::fuzz;

// The lexer reads CR LF as LF and drops a leading byte order mark; lines
// and columns count in that text.
std::string as_lexed(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

size_t line_count(const std::string& text) {
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

void check_error(const LexError& error, const std::string& lexed_text) {
  WEXEL_FUZZ_CHECK(!error.message.empty(), "empty lex error message");
  WEXEL_FUZZ_CHECK(error.line >= 1 && error.column >= 1, "lex error without a position: " + debug_string(error));
  WEXEL_FUZZ_CHECK(error.line <= line_count(lexed_text), "lex error past the last line: " + debug_string(error));
  WEXEL_FUZZ_CHECK(debug_string(error).rfind("LexError { message: ", 0) == 0, debug_string(error));
}

// Every tree has a location from the map, within the text, and locations
// never go backwards in pre-order.
void check_locations(const TokenStream& mapped, const SourceMap& map, const std::string& lexed_text) {
  const size_t lines = line_count(lexed_text);
  SourceLocation previous{1, 1};
  for (uint32_t id : span_ids(mapped)) {
    const SourceLocation* loc = map.find(Span{id});
    WEXEL_FUZZ_CHECK(loc != nullptr, "a tree without a location: span " + std::to_string(id));
    WEXEL_FUZZ_CHECK(loc->line >= 1 && loc->line <= lines && loc->column >= 1,
                     "location outside the text: " + std::to_string(loc->line) + ":" + std::to_string(loc->column));
    const bool forward = loc->line > previous.line || (loc->line == previous.line && loc->column >= previous.column);
    WEXEL_FUZZ_CHECK(forward,
                     "locations go backwards at " + std::to_string(loc->line) + ":" + std::to_string(loc->column));
    previous = *loc;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string lexed_text = as_lexed(text);

  auto plain = must_not_throw("lex", [&] { return lex(text); });
  SourceMap map;
  auto mapped = must_not_throw("lex with a source map", [&] { return lex(text, map); });
  WEXEL_FUZZ_CHECK(plain.has_value() == mapped.has_value(), "a source map changes whether the text lexes");

  // CR LF line ends give exactly what LF ones give.
  if (text.find('\r') == std::string_view::npos && text.find('\n') != std::string_view::npos) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf.push_back('\r');
      crlf.push_back(c);
    }
    auto again = must_not_throw("lex with CR LF", [&] { return lex(crlf); });
    WEXEL_FUZZ_CHECK(again.has_value() == plain.has_value(), "CR LF changes whether the text lexes");
    if (plain) {
      const std::string diff = first_difference(*again, *plain, SpacingRule::Exact, false);
      WEXEL_FUZZ_CHECK(diff.empty(), "CR LF lexes differently at " + diff);
    } else {
      WEXEL_FUZZ_CHECK(
          debug_string(again.error()) == debug_string(plain.error()),
          "CR LF changes the error: " + debug_string(again.error()) + " against " + debug_string(plain.error()));
    }
  }

  if (!plain) {
    check_error(plain.error(), lexed_text);
    WEXEL_FUZZ_CHECK(debug_string(plain.error()) == debug_string(mapped.error()), "a source map changes the error");
    return 0;
  }

  const TokenStream& trees = *plain;
  const std::string same = first_difference(*mapped, trees, SpacingRule::Exact, false);
  WEXEL_FUZZ_CHECK(same.empty(), "a source map changes the trees at " + same);
  for (uint32_t id : span_ids(trees)) WEXEL_FUZZ_CHECK(id == 0, "a tree lexed without a map has a span");
  check_locations(*mapped, map, lexed_text);

  const std::string rendered = must_not_throw("to_source", [&] { return to_source(trees); });
  auto relexed = must_not_throw("lex of the rendering", [&] { return lex(rendered); });
  WEXEL_FUZZ_CHECK(
      relexed.has_value(),
      "the rendering does not lex (" + (relexed ? std::string() : debug_string(relexed.error())) + "): " + rendered);
  TokenStream expected = trees;
  literal_line_ends_as_relexed(expected);
  const std::string diff = first_difference(*relexed, expected, SpacingRule::Exact, false);
  WEXEL_FUZZ_CHECK(diff.empty(), "the rendering lexes differently at " + diff + ": " + rendered);
  WEXEL_FUZZ_CHECK(to_source(*relexed) == to_source(expected), "rendering is not stable: " + rendered);

  const std::string debug = must_not_throw("debug_string", [&] { return debug_string(trees); });
  WEXEL_FUZZ_CHECK(debug.rfind("TokenStream [", 0) == 0 && debug.back() == ']', debug);
  return 0;
}
