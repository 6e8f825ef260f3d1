// A stream as one line per event, the format of `wexel-expand tokens` and of
// the lexer's conformance cases: `open paren`, `close brace`, `ident x`,
// `punct : joint`, `literal "a"`; groups walked without recursion.
#pragma once

#include "base/string.h"

#include "tokens/token.h"
#include "tokens/walk.h"

namespace wexel {

inline const char* event_delimiter_word(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "paren";
    case Delimiter::Brace: return "brace";
    case Delimiter::Bracket: return "bracket";
    case Delimiter::None: return "none";
  }
  return "?";
}

// Appends the events of `stream` to `out`, calling `after_event()` after each
// line (a writer flushes there).
template <class AfterEvent>
void append_events(const TokenStream& stream, String& out, AfterEvent&& after_event) {
  walk_trees(
      stream,
      [&](const TokenTree& tree, size_t) {
        switch (tree.kind()) {
          case TokenTree::Kind::Group:
            out += "open ";
            out += event_delimiter_word(tree.as_group().delimiter());
            break;
          case TokenTree::Kind::Ident:
            out += "ident ";
            out += tree.as_ident().to_string();
            break;
          case TokenTree::Kind::Punct:
            out += "punct ";
            out += tree.as_punct().as_char();
            out += tree.as_punct().spacing() == Spacing::Joint ? " joint" : " alone";
            break;
          case TokenTree::Kind::Literal:
            out += "literal ";
            out += tree.as_literal().to_string();
            break;
        }
        out += '\n';
        after_event();
      },
      [&](const TokenTree& group, size_t) {
        out += "close ";
        out += event_delimiter_word(group.as_group().delimiter());
        out += '\n';
        after_event();
      });
}

inline String events_of(const TokenStream& stream) {
  String out;
  append_events(stream, out, [] {});
  return out;
}

}  // namespace wexel
