#include "host/render.h"

#include <utility>
#include <vector>


namespace wexel {
namespace {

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

// Whether `next` may follow a Joint punct `prev` without a space: only
// another punct (keeping the two fused) or, after an apostrophe, the
// lifetime's name. A `/` never touches `/` or `*`, which would open a comment.
bool fuse(const Punct& prev, const TokenTree& next) {
  if (prev.spacing() != Spacing::Joint) return false;
  if (next.is_punct()) {
    char c = next.as_punct().as_char();
    if (prev.as_char() == '/' && (c == '/' || c == '*')) return false;
    return prev.as_char() != '\'';
  }
  return prev.as_char() == '\'' && next.is_ident();
}

// Walks the stream without recursion, so that deep nesting cannot exhaust
// the stack.
void render(const TokenStream& stream, std::string& out) {
  struct Level {
    const TokenStream* stream;
    size_t index;
    Delimiter delimiter;
  };
  std::vector<Level> stack;
  stack.push_back(Level{&stream, 0, Delimiter::None});
  // Whether a separating space is due before the next token.
  bool space = false;
  const TokenTree* previous = nullptr;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.index == level.stream->size()) {
      Delimiter d = level.delimiter;
      stack.pop_back();
      if (!stack.empty()) {
        if (d != Delimiter::None) {
          out += close_text(d);
          space = true;
          previous = nullptr;
        }
      }
      continue;
    }
    const TokenTree& tree = (*level.stream)[level.index++];
    // An invisible group has no text of its own; its tokens decide spacing.
    if (tree.is_group() && tree.as_group().delimiter() == Delimiter::None) {
      stack.push_back(Level{&tree.as_group().stream(), 0, Delimiter::None});
      continue;
    }
    if (space) {
      bool fused = previous != nullptr && previous->is_punct() && fuse(previous->as_punct(), tree);
      if (!fused) out.push_back(' ');
    }
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        const Group& g = tree.as_group();
        out += open_text(g.delimiter());
        space = false;
        previous = nullptr;
        stack.push_back(Level{&g.stream(), 0, g.delimiter()});
        continue;
      }
      case TokenTree::Kind::Ident: out += tree.as_ident().to_string(); break;
      case TokenTree::Kind::Literal: out += tree.as_literal().to_string(); break;
      case TokenTree::Kind::Punct: out.push_back(tree.as_punct().as_char()); break;
    }
    space = true;
    previous = &tree;
  }
}

}  // namespace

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

std::string to_source(const TokenStream& stream) {
  std::string out;
  render(stream, out);
  return out;
}

const char* debug_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "Parenthesis";
    case Delimiter::Brace: return "Brace";
    case Delimiter::Bracket: return "Bracket";
    case Delimiter::None: return "None";
  }
  return "None";
}

std::string debug_string(const TokenTree& tree) {
  switch (tree.kind()) {
    case TokenTree::Kind::Group: {
      TokenStream inner = tree.as_group().stream();
      return std::string("Group { delimiter: ") + debug_name(tree.as_group().delimiter()) + ", stream: \"" +
             escape_debug(to_source(inner)) + "\" }";
    }
    case TokenTree::Kind::Ident:
      return "Ident { ident: \"" + tree.as_ident().to_string() + "\" }";
    case TokenTree::Kind::Punct: {
      const Punct& p = tree.as_punct();
      std::string out = "Punct { ch: '";
      if (p.as_char() == '\'') out += "\\'";
      else out.push_back(p.as_char());
      out += p.spacing() == Spacing::Joint ? "', spacing: Joint }" : "', spacing: Alone }";
      return out;
    }
    case TokenTree::Kind::Literal:
      return "Literal { lit: " + tree.as_literal().to_string() + " }";
  }
  return {};
}

std::string debug_string(const TokenStream& stream) {
  std::string out = "TokenStream [";
  bool first = true;
  for (const TokenTree& t : stream) {
    if (!first) out += ", ";
    first = false;
    out += debug_string(t);
  }
  out += "]";
  return out;
}

std::string debug_string(const LexError& error) {
  return "LexError { message: \"" + escape_debug(error.message) + "\", line: " + std::to_string(error.line) +
         ", column: " + std::to_string(error.column) + " }";
}

}  // namespace wexel
