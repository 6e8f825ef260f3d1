// Token trees back to source text, and their debug renderings.
#include "host/render.h"

#include <string_view>
#include <vector>

namespace wexel {

namespace {

// One step of a flattened stream: a token, or the start or end of a visible
// group. Invisible groups contribute only their contents.
struct Event {
  enum class Kind : uint8_t { Token, Open, Close };
  Kind kind;
  Delimiter delimiter;
  const TokenTree* tree;
};

void flatten(const TokenStream& stream, std::vector<Event>& events) {
  struct Level {
    const TokenStream* stream;
    size_t index;
    Delimiter delimiter;
  };
  std::vector<Level> stack;
  stack.push_back(Level{&stream, 0, Delimiter::None});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.index == top.stream->size()) {
      Delimiter d = top.delimiter;
      stack.pop_back();
      if (!stack.empty() && d != Delimiter::None) events.push_back(Event{Event::Kind::Close, d, nullptr});
      continue;
    }
    const TokenTree& tree = (*top.stream)[top.index++];
    if (tree.is_group()) {
      const Group& g = tree.as_group();
      if (g.delimiter() != Delimiter::None) events.push_back(Event{Event::Kind::Open, g.delimiter(), &tree});
      stack.push_back(Level{&g.stream(), 0, g.delimiter()});
    } else {
      events.push_back(Event{Event::Kind::Token, Delimiter::None, &tree});
    }
  }
}

bool is_keyword(std::string_view s) {
  static const char* const keywords[] = {
      "as",    "break", "const",  "continue", "crate",   "else",  "enum",    "extern", "false", "fn",
      "for",   "if",    "impl",   "in",       "let",     "loop",  "match",   "mod",    "move",  "mut",
      "pub",   "ref",   "return", "self",     "Self",    "static", "struct", "super",  "trait", "true",
      "type",  "unsafe", "use",   "where",    "while",   "async", "await",   "dyn",    "abstract",
      "become", "box",  "do",     "final",    "macro",   "override", "priv", "typeof", "unsized",
      "virtual", "yield", "try",  "gen"};
  for (const char* k : keywords) {
    if (s == k) return true;
  }
  return false;
}

const TokenTree* token_at(const std::vector<Event>& events, size_t i) {
  if (i >= events.size() || events[i].kind != Event::Kind::Token) return nullptr;
  return events[i].tree;
}

// A punct for spacing purposes: the `'` that starts a lifetime counts as
// part of that lifetime, not as punctuation.
bool is_punct_event(const std::vector<Event>& events, size_t i) {
  const TokenTree* t = token_at(events, i);
  if (t == nullptr || !t->is_punct()) return false;
  if (t->as_punct().as_char() == '\'' && t->as_punct().spacing() == Spacing::Joint) {
    const TokenTree* next = token_at(events, i + 1);
    if (next != nullptr && next->is_ident()) return false;
  }
  return true;
}

bool is_punct_char(const std::vector<Event>& events, size_t i, char ch) {
  const TokenTree* t = token_at(events, i);
  return t != nullptr && t->is_punct(ch);
}

// A literal that starts with a digit: a `.` right after it could be read as
// part of a float.
bool is_numeric_literal(const TokenTree* t) {
  if (t == nullptr || !t->is_literal()) return false;
  const std::string& s = t->as_literal().to_string();
  return !s.empty() && (s[0] >= '0' && s[0] <= '9');
}

// Whether a space goes between events a and a + 1. Joint puncts touch their
// successor; elsewhere tokens are separated by a space except where the
// compiler's own printer leaves it out and the text lexes back unchanged.
bool space_between(const std::vector<Event>& events, size_t a) {
  const Event& x = events[a];
  const Event& y = events[a + 1];
  const bool y_punct = is_punct_event(events, a + 1);

  if (x.kind == Event::Kind::Open) {
    return x.delimiter == Delimiter::Brace && !(y.kind == Event::Kind::Close);
  }
  if (y.kind == Event::Kind::Close) return y.delimiter == Delimiter::Brace;

  if (x.kind == Event::Kind::Token && x.tree->is_punct()) {
    const Punct& p = x.tree->as_punct();
    if (p.spacing() == Spacing::Joint) {
      // `//` and `/*` would start a comment; a `'` touches only the name of
      // its lifetime.
      if (p.as_char() == '/' && (is_punct_char(events, a + 1, '/') || is_punct_char(events, a + 1, '*'))) return true;
      if (p.as_char() == '\'') {
        const TokenTree* next = token_at(events, a + 1);
        return next == nullptr || !next->is_ident();
      }
      return false;
    }
  }
  const bool x_punct = is_punct_event(events, a);

  // `.` + non-punct: `x.y`, `t.0`.
  if (is_punct_char(events, a, '.') && !y_punct) return false;
  // Non-punct + `,` `;` `.`: `foo,`, `x;`, `x.y`, but `1 .x` stays apart.
  if (!x_punct && y.kind == Event::Kind::Token && y_punct) {
    char c = y.tree->as_punct().as_char();
    if (c == ',' || c == ';') return false;
    if (c == '.' && !is_numeric_literal(token_at(events, a))) return false;
  }
  // Identifier + `(`: `f(3)`, but `let (a, b)` keeps its space.
  if (y.kind == Event::Kind::Open && y.delimiter == Delimiter::Parenthesis) {
    const TokenTree* t = token_at(events, a);
    if (t != nullptr && t->is_ident()) {
      const Ident& id = t->as_ident();
      const std::string& s = id.to_string();
      if (!is_keyword(s) || id.is_raw() || s == "fn" || s == "Self" || s == "pub") return false;
    }
  }
  // `#[attr]`, `m!(...)`, `m![...]`.
  if (y.kind == Event::Kind::Open) {
    if (is_punct_char(events, a, '#') && y.delimiter == Delimiter::Bracket) return false;
    if (is_punct_char(events, a, '!')) return false;
  }
  // `m!(...)`: an identifier right before the `!` of a macro call.
  if (x.kind == Event::Kind::Token && x.tree->is_ident() && is_punct_char(events, a + 1, '!') &&
      events[a + 1].tree->as_punct().spacing() == Spacing::Alone && a + 2 < events.size() &&
      events[a + 2].kind == Event::Kind::Open) {
    return false;
  }
  return true;
}

const char* open_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Brace: return "{";
    case Delimiter::Bracket: return "[";
    case Delimiter::None: return "";
  }
  return "";
}

const char* close_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ")";
    case Delimiter::Brace: return "}";
    case Delimiter::Bracket: return "]";
    case Delimiter::None: return "";
  }
  return "";
}

// The inside of a double-quoted Rust string for `text`.
void append_quoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
          out.push_back('}');
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void debug_leaf(std::string& out, const TokenTree& tree) {
  switch (tree.kind()) {
    case TokenTree::Kind::Ident:
      out += "Ident { ident: ";
      append_quoted(out, tree.as_ident().to_string());
      out += " }";
      break;
    case TokenTree::Kind::Punct: {
      const Punct& p = tree.as_punct();
      out += "Punct { ch: '";
      if (p.as_char() == '\'') out += "\\'";
      else out.push_back(p.as_char());
      out += p.spacing() == Spacing::Joint ? "', spacing: Joint }" : "', spacing: Alone }";
      break;
    }
    case TokenTree::Kind::Literal:
      out += "Literal { lit: ";
      out += tree.as_literal().to_string();
      out += " }";
      break;
    case TokenTree::Kind::Group:
      break;
  }
}

// Appends the rendering of `stream`'s trees, separated by ", ", each group
// written out with its contents; nesting is walked with an explicit stack.
void debug_trees(std::string& out, const TokenStream& stream) {
  struct Level {
    const TokenStream* stream;
    size_t index;
  };
  std::vector<Level> stack;
  stack.push_back(Level{&stream, 0});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.index == top.stream->size()) {
      stack.pop_back();
      if (!stack.empty()) out += "] }";
      continue;
    }
    if (top.index > 0) out += ", ";
    const TokenTree& tree = (*top.stream)[top.index++];
    if (tree.is_group()) {
      const Group& g = tree.as_group();
      out += "Group { delimiter: ";
      out += debug_name(g.delimiter());
      out += ", stream: TokenStream [";
      stack.push_back(Level{&g.stream(), 0});
    } else {
      debug_leaf(out, tree);
    }
  }
}

}  // namespace

std::string to_source(const TokenStream& stream) {
  std::vector<Event> events;
  flatten(stream, events);
  std::string out;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    switch (e.kind) {
      case Event::Kind::Open: out += open_text(e.delimiter); break;
      case Event::Kind::Close: out += close_text(e.delimiter); break;
      case Event::Kind::Token:
        switch (e.tree->kind()) {
          case TokenTree::Kind::Ident: out += e.tree->as_ident().to_string(); break;
          case TokenTree::Kind::Punct: out.push_back(e.tree->as_punct().as_char()); break;
          case TokenTree::Kind::Literal: out += e.tree->as_literal().to_string(); break;
          case TokenTree::Kind::Group: break;
        }
        break;
    }
    if (i + 1 < events.size() && space_between(events, i)) out.push_back(' ');
  }
  return out;
}

const char* debug_name(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis: return "Parenthesis";
    case Delimiter::Brace: return "Brace";
    case Delimiter::Bracket: return "Bracket";
    case Delimiter::None: return "None";
  }
  return "None";
}

std::string debug_string(const TokenTree& tree) {
  std::string out;
  if (!tree.is_group()) {
    debug_leaf(out, tree);
    return out;
  }
  const Group& g = tree.as_group();
  out += "Group { delimiter: ";
  out += debug_name(g.delimiter());
  out += ", stream: TokenStream [";
  debug_trees(out, g.stream());
  out += "] }";
  return out;
}

std::string debug_string(const TokenStream& stream) {
  std::string out = "TokenStream [";
  debug_trees(out, stream);
  out += "]";
  return out;
}

std::string debug_string(const LexError& error) {
  std::string out = "LexError { message: ";
  append_quoted(out, error.message);
  out += ", line: " + std::to_string(error.line) + ", column: " + std::to_string(error.column) + " }";
  return out;
}

// Escapes `text` as the inside of a double-quoted string (declared in
// render.h; used by error messages that quote code).
std::string escape_debug(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xf]);
          out.push_back('}');
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

}  // namespace wexel
