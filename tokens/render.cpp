// Token trees back to source text, and their debug renderings.
#include "tokens/render.h"

#include "base/string.h"
#include "base/vec.h"

#include "base/inline.h"
#include "tokens/escape.h"
#include "tokens/keywords.h"

namespace wexel {

namespace {

// What a token does for the layout of the text around it.
enum class Role : uint8_t { Other, GenericOpen, GenericClose, PathStart, PathEnd, Prefix, Colon };

// One step of a flattened stream: a token, or the start or end of a visible
// group. Invisible groups contribute only their contents.
struct Event {
  // `End` pads the events past the last one, so that the layout looks at
  // neighbours without bounds checks: it is no token, opener or closer.
  enum class Kind : uint8_t { Token, Open, Close, End };
  // What the layout asks of a token, worked out once when it is flattened,
  // so that the layout reads the events alone.
  enum Flag : uint8_t {
    kIdent = 1,
    kPunct = 2,
    kLiteral = 4,
    kNegative = 8,     // a literal whose text starts with `-`
    kDigitFirst = 16,  // a literal whose text starts with a digit
    kImplOrFor = 32,   // the identifier `impl` or `for`
    kFnOrPub = 64,     // the identifier `fn` or `pub`
  };
  Kind kind = Kind::Token;
  Delimiter delimiter = Delimiter::None;
  // A punct's character and spacing, copied here because the layout asks
  // for them of every neighbour of every token; 0 and false otherwise.
  char punct = 0;
  bool joint = false;
  // An identifier that names something (see is_name), worked out once per
  // token: the layout asks it of the neighbours too.
  bool name = false;
  uint8_t flags = 0;
  // Set by the layout, which reads it of the neighbours.
  Role role = Role::Other;
  const TokenTree* tree = nullptr;
};
// Small, so that the events of a long stream stay in the cache.
static_assert(sizeof(Event) <= 16);

// For each lowercase letter, the lengths (as bits) of the keywords that
// start a construct and start with it, and those keywords themselves: most
// identifiers are ruled out by the lengths, the rest are compared with the
// few keywords of their letter only.
struct ConstructKeywordLengths {
  static constexpr size_t kMaxPerLetter = 8;
  uint16_t by_letter[26] = {};
  uint8_t count[26] = {};
  uint8_t entries[26][kMaxPerLetter] = {};
  bool all_short_lowercase = true;
  bool fits = true;
};

constexpr ConstructKeywordLengths construct_keyword_lengths() {
  ConstructKeywordLengths out;
  size_t index = 0;
  for (const KeywordEntry& k : kKeywordEntries) {
    const size_t at = index++;
    if (k.kind != KeywordKind::Construct) continue;
    bool short_lowercase = !k.text.empty() && k.text.size() < 16;
    for (char c : k.text) short_lowercase = short_lowercase && c >= 'a' && c <= 'z';
    if (!short_lowercase) {
      out.all_short_lowercase = false;
      continue;
    }
    const size_t letter = static_cast<size_t>(k.text[0] - 'a');
    out.by_letter[letter] = static_cast<uint16_t>(out.by_letter[letter] | (1u << k.text.size()));
    if (out.count[letter] == ConstructKeywordLengths::kMaxPerLetter || at > 255) {
      out.fits = false;
      continue;
    }
    out.entries[letter][out.count[letter]++] = static_cast<uint8_t>(at);
  }
  return out;
}

constexpr ConstructKeywordLengths kConstructKeywordLengths = construct_keyword_lengths();
static_assert(kConstructKeywordLengths.all_short_lowercase, "is_name's quick check misses a keyword");
static_assert(kConstructKeywordLengths.fits, "more construct keywords of one letter than is_name's table holds");

// An identifier that names something (a path segment, a variable, a type),
// as opposed to a keyword that starts a construct.
bool is_name(const Ident& id) {
  const String& text = id.to_string();
  if (text.empty() || text.size() >= 16 || text[0] < 'a' || text[0] > 'z') return true;
  const size_t letter = static_cast<size_t>(text[0] - 'a');
  if ((kConstructKeywordLengths.by_letter[letter] & (1u << text.size())) == 0) return true;
  // The construct keywords of the same first letter, compared byte by byte
  // when the length matches: an identifier such as `wexel` passes the check
  // above.
  for (size_t e = 0; e < kConstructKeywordLengths.count[letter]; ++e) {
    const KeywordEntry& k = kKeywordEntries[kConstructKeywordLengths.entries[letter][e]];
    if (k.text.size() != text.size()) continue;
    size_t i = 1;
    while (i < text.size() && k.text[i] == text[i]) ++i;
    if (i == text.size()) return false;
  }
  return true;
}

// The layout flags of an identifier's text: whether it is `impl` or `for`,
// `fn` or `pub`.
WEXEL_ALWAYS_INLINE uint8_t keyword_flags(const String& text) {
  const char* t = text.data();
  switch (text.size()) {
    case 2: return t[0] == 'f' && t[1] == 'n' ? Event::kFnOrPub : 0;
    case 3:
      if (t[0] == 'f' && t[1] == 'o' && t[2] == 'r') return Event::kImplOrFor;
      return t[0] == 'p' && t[1] == 'u' && t[2] == 'b' ? Event::kFnOrPub : 0;
    case 4: return t[0] == 'i' && t[1] == 'm' && t[2] == 'p' && t[3] == 'l' ? Event::kImplOrFor : 0;
    default: return 0;
  }
}

// Appends an event, written in place field by field: an event built apart
// and copied in would be read back whole right after its bytes were
// written one by one, which stalls.
WEXEL_ALWAYS_INLINE Event& add_event(Vec<Event>& events, Event::Kind kind, Delimiter delimiter, const TokenTree* tree) {
  Event& e = events.emplace_back();
  e.kind = kind;
  e.delimiter = delimiter;
  e.tree = tree;
  return e;
}

void flatten(const TokenStream& stream, Vec<Event>& events) {
  struct Level {
    const TokenStream* stream;
    size_t index;
    Delimiter delimiter;
  };
  Vec<Level> stack;
  stack.push_back(Level{&stream, 0, Delimiter::None});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.index == top.stream->size()) {
      Delimiter d = top.delimiter;
      stack.pop_back();
      if (!stack.empty() && d != Delimiter::None) add_event(events, Event::Kind::Close, d, nullptr);
      continue;
    }
    const TokenTree& tree = (*top.stream)[top.index++];
    if (tree.is_group()) {
      const Group& g = tree.as_group();
      if (g.delimiter() != Delimiter::None) add_event(events, Event::Kind::Open, g.delimiter(), &tree);
      stack.push_back(Level{&g.stream(), 0, g.delimiter()});
    } else if (tree.is_punct()) {
      const Punct& p = tree.as_punct();
      Event& e = add_event(events, Event::Kind::Token, Delimiter::None, &tree);
      e.punct = p.as_char();
      e.joint = p.spacing() == Spacing::Joint;
      e.flags = Event::kPunct;
    } else if (tree.is_ident()) {
      Event& e = add_event(events, Event::Kind::Token, Delimiter::None, &tree);
      e.name = is_name(tree.as_ident());
      e.flags = static_cast<uint8_t>(Event::kIdent | keyword_flags(tree.as_ident().to_string()));
    } else {
      const String& text = tree.as_literal().to_string();
      uint8_t flags = Event::kLiteral;
      if (!text.empty() && text[0] == '-') flags |= Event::kNegative;
      if (!text.empty() && text[0] >= '0' && text[0] <= '9') flags |= Event::kDigitFirst;
      add_event(events, Event::Kind::Token, Delimiter::None, &tree).flags = flags;
    }
  }
}

// How many `End` events follow the last one: the layout looks at most one
// event past the one it decides on.
constexpr size_t kEndPadding = 2;

struct Layout {
  // The events, followed by kEndPadding `End` events; `n` without those.
  Event* events;
  size_t n;

  // The flags of a token; 0 past the end and for delimiters.
  WEXEL_ALWAYS_INLINE uint8_t flags(size_t i) const { return events[i].flags; }
  WEXEL_ALWAYS_INLINE bool is_token(size_t i) const { return events[i].kind == Event::Kind::Token; }
  WEXEL_ALWAYS_INLINE bool is_name(size_t i) const { return events[i].name; }
  WEXEL_ALWAYS_INLINE bool is_char(size_t i, char ch) const { return events[i].punct == ch; }
  WEXEL_ALWAYS_INLINE bool is_joint(size_t i) const { return events[i].joint; }
  // A punct for spacing purposes: the `'` that starts a lifetime counts as
  // part of that lifetime, not as punctuation.
  WEXEL_ALWAYS_INLINE bool is_punct(size_t i) const {
    if ((flags(i) & Event::kPunct) == 0) return false;
    return !(events[i].punct == '\'' && events[i].joint && (flags(i + 1) & Event::kIdent) != 0);
  }
  // A literal made from a negative number: its text starts with a `-`.
  WEXEL_ALWAYS_INLINE bool is_negative_literal(size_t i) const { return (flags(i) & Event::kNegative) != 0; }
  // An identifier, literal or lifetime.
  WEXEL_ALWAYS_INLINE bool is_word(size_t i) const { return is_token(i) && !is_punct(i); }
  WEXEL_ALWAYS_INLINE bool is_open(size_t i, Delimiter d) const {
    return events[i].kind == Event::Kind::Open && events[i].delimiter == d;
  }
  WEXEL_ALWAYS_INLINE bool is_open(size_t i) const { return events[i].kind == Event::Kind::Open; }
  WEXEL_ALWAYS_INLINE bool is_close(size_t i) const { return events[i].kind == Event::Kind::Close; }

  Layout(Event* e, size_t count) : events(e), n(count) {
    // Angle brackets are matched within each group.
    Vec<int> depth{0};
    for (size_t i = 0; i < n; ++i) {
      if (is_open(i)) {
        depth.push_back(0);
        continue;
      }
      if (is_close(i)) {
        if (depth.size() > 1) depth.pop_back();
        continue;
      }
      const bool after_joint = i > 0 && is_joint(i - 1);
      if (is_char(i, ':') && is_joint(i) && is_char(i + 1, ':')) {
        events[i].role = Role::PathStart;
      } else if (is_char(i, ':') && after_joint && is_char(i - 1, ':')) {
        events[i].role = Role::PathEnd;
      } else if (is_char(i, ':')) {
        events[i].role = Role::Colon;
      } else if (is_char(i, '<') && (!after_joint || events[i - 1].role == Role::PathEnd)) {
        bool opens =
            i > 0 && (events[i - 1].role == Role::PathEnd || is_name(i - 1) || (flags(i - 1) & Event::kImplOrFor) != 0);
        bool operator_start = is_joint(i) && (is_char(i + 1, '=') || is_char(i + 1, '<') || is_char(i + 1, '-'));
        if (opens && !operator_start) {
          events[i].role = Role::GenericOpen;
          ++depth.back();
        }
      } else if (is_char(i, '>') && depth.back() > 0) {
        bool arrow = after_joint && (is_char(i - 1, '-') || is_char(i - 1, '='));
        bool operator_start = is_joint(i) && is_char(i + 1, '=');
        if (!arrow && !operator_start) {
          events[i].role = Role::GenericClose;
          --depth.back();
        }
      } else if ((is_char(i, '&') || is_char(i, '*') || is_char(i, '!') || is_char(i, '-')) && !after_joint) {
        // Unary in prefix position: at the start, after an opening
        // delimiter, an operator or a keyword.
        bool prefix =
            i == 0 || is_open(i - 1) ||
            (is_token(i - 1) && (is_punct(i - 1) || ((flags(i - 1) & Event::kIdent) != 0 && !is_name(i - 1))));
        if (prefix && events[i - (i > 0 ? 1 : 0)].role != Role::GenericClose) events[i].role = Role::Prefix;
      }
    }
  }

  // Whether a space goes between events a and a + 1.
  bool space_between(size_t a) const {
    const size_t b = a + 1;
    const Event& x = events[a];
    const Event& y = events[b];

    // Groups: `(a)`, `[a]`, `{ a }`, `{}`.
    if (x.kind == Event::Kind::Open) return x.delimiter == Delimiter::Brace && y.kind != Event::Kind::Close;
    if (y.kind == Event::Kind::Close) return y.delimiter == Delimiter::Brace;

    // Joint puncts touch what follows, except where that would start a
    // comment; a `'` touches only the name of its lifetime.
    if (is_joint(a)) {
      char c = x.punct;
      if (c == '/' && (is_char(b, '/') || is_char(b, '*'))) return true;
      if (c == '\'') return (flags(b) & Event::kIdent) == 0;
      return false;
    }
    // Texts that would lex differently if they touched: an alone punct
    // before another punct would become joint; two words would merge; a `.`
    // after a number would make a float.
    if (is_punct(a) && (is_punct(b) || is_negative_literal(b))) return true;
    if (is_word(a) && is_word(b)) return true;
    if (is_char(a, '\'')) return true;
    if ((flags(a) & Event::kDigitFirst) != 0 && is_char(b, '.')) return true;

    // Readability: the space is left out where Rust code is usually
    // written without one.
    const bool x_word_or_close = is_word(a) || is_close(a);
    if ((flags(b) & Event::kPunct) != 0) {
      char c = y.punct;
      if ((c == ',' || c == ';' || c == '.' || c == '?') && x_word_or_close) return false;
    }
    if (is_char(a, '.')) return false;
    if (events[b].role == Role::PathStart && is_name(a)) return false;
    if (events[a].role == Role::PathEnd) return false;
    if (events[b].role == Role::Colon && x_word_or_close) return false;
    if (events[b].role == Role::GenericOpen) return false;
    if (events[a].role == Role::GenericOpen) return false;
    if (events[b].role == Role::GenericClose && x_word_or_close) return false;
    if (events[a].role == Role::Prefix) return false;
    if (is_open(b, Delimiter::Parenthesis) || is_open(b, Delimiter::Bracket)) {
      const bool lifetime = a > 0 && is_char(a - 1, '\'') && is_joint(a - 1);
      if ((is_name(a) && !lifetime) || (flags(a) & Event::kFnOrPub) != 0) return false;
      if (is_char(a, '#') && is_open(b, Delimiter::Bracket)) return false;
      if (is_char(a, '!')) return false;
      if (events[a].role == Role::GenericClose) return false;
    }
    if (is_open(b, Delimiter::Brace) && is_char(a, '!')) return false;
    // `m!(...)`: an identifier right before the `!` of a macro call.
    if ((flags(a) & Event::kIdent) != 0 && is_char(b, '!') && is_open(b + 1)) return false;
    return true;
  }
};

// The delimiters of a visible group (events are made for those only).
WEXEL_ALWAYS_INLINE char open_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Brace ? '{' : '[';
}

WEXEL_ALWAYS_INLINE char close_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? ')' : d == Delimiter::Brace ? '}' : ']';
}

// `text` as a double-quoted Rust string.
void append_quoted(String& out, Str text) {
  out.push_back('"');
  append_escaped(out, text);
  out.push_back('"');
}

void debug_leaf(String& out, const TokenTree& tree) {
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
    case TokenTree::Kind::Group: break;
  }
}

// Appends the rendering of `stream`'s trees, separated by ", ", each group
// written out with its contents; nesting is walked with an explicit stack.
void debug_trees(String& out, const TokenStream& stream) {
  struct Level {
    const TokenStream* stream;
    size_t index;
  };
  Vec<Level> stack;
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

String to_source(const TokenStream& stream) {
  Vec<Event> events;
  events.reserve(1024);
  flatten(stream, events);
  const size_t n = events.size();
  for (size_t k = 0; k < kEndPadding; ++k) events.emplace_back().kind = Event::Kind::End;
  Layout layout(events.data(), n);
  String out;
  out.reserve(n * 6);
  // A leading space keeps `#!=` and the like tokens.
  auto tree_at = [&](size_t i) { return i < n ? events[i].tree : nullptr; };
  if (starts_as_shebang(tree_at(0), tree_at(1), tree_at(2))) out.push_back(' ');
  for (size_t i = 0; i < n; ++i) {
    const Event& e = events[i];
    switch (e.kind) {
      case Event::Kind::Open: out.push_back(open_char(e.delimiter)); break;
      case Event::Kind::Close: out.push_back(close_char(e.delimiter)); break;
      case Event::Kind::End: break;
      case Event::Kind::Token:
        if (e.flags & Event::kPunct) {
          out.push_back(e.punct);
        } else if (e.flags & Event::kIdent) {
          out += e.tree->as_ident().to_string();
        } else {
          out += e.tree->as_literal().to_string();
        }
        break;
    }
    if (i + 1 < n && layout.space_between(i)) out.push_back(' ');
  }
  return out;
}

bool starts_as_shebang(const TokenTree* first, const TokenTree* second, const TokenTree* third) {
  return first != nullptr && first->is_punct('#') && first->as_punct().spacing() == Spacing::Joint &&
         second != nullptr && second->is_punct('!') &&
         !(third != nullptr && third->is_group() && third->as_group().delimiter() == Delimiter::Bracket);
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

String debug_string(const TokenTree& tree) {
  String out;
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

String debug_string(const TokenStream& stream) {
  String out = "TokenStream [";
  debug_trees(out, stream);
  out += "]";
  return out;
}

String debug_string(const LexError& error) {
  String out = "LexError { message: ";
  append_quoted(out, error.message);
  out += ", line: " + to_decimal(error.line) + ", column: " + to_decimal(error.column) + " }";
  return out;
}

String escape_debug(Str text) {
  String out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

}  // namespace wexel
