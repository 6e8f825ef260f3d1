#include "toolkit/src/stream/located_template.h"

#include "base/abort.h"
#include "tokens/lexer.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

// Calls `visit(tree)` for every tree of `[begin, end)` at every depth,
// parents first, without recursion. `visit` may change a tree, not its
// children.
template <class Visit>
void walk(TokenTree* begin, TokenTree* end, Visit&& visit) {
  struct Range {
    TokenTree* begin;
    TokenTree* end;
  };
  // Texts nest a few levels: the first ranges wait without an allocation.
  constexpr size_t kInline = 16;
  Range inline_pending[kInline];
  Vec<Range> more_pending;
  size_t waiting = 0;
  inline_pending[waiting++] = Range{begin, end};
  while (waiting != 0) {
    Range level = waiting > kInline ? more_pending.back() : inline_pending[waiting - 1];
    if (waiting > kInline) more_pending.pop_back();
    --waiting;
    for (TokenTree* tree = level.begin; tree != level.end; ++tree) {
      visit(*tree);
      if (tree->is_group()) {
        Vec<TokenTree>& inner = tree->as_group().stream().trees();
        const Range range{inner.data(), inner.data() + inner.size()};
        if (waiting < kInline) inline_pending[waiting] = range;
        else more_pending.push_back(range);
        ++waiting;
      }
    }
  }
}

Str token_text(const TokenTree& tree) {
  if (tree.is_ident()) return tree.as_ident().to_string();
  if (tree.is_literal()) return tree.as_literal().to_string();
  return Str();
}

// Where byte `pos` of `text` is in what the lexer reads, which drops a
// leading byte order mark and reads every CR LF as LF.
size_t lexed_offset(Str text, size_t pos) {
  size_t dropped = 0;
  size_t i = 0;
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    if (pos < 3) return 0;
    dropped = i = 3;
  }
  for (; i < pos && i + 1 < text.size(); ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') ++dropped;
  }
  return pos - dropped;
}

}  // namespace

LocatedText fill_located(Str form, std::initializer_list<TemplateValue> values, Span at) {
  // Templates have a few values: their texts stay on the stack.
  constexpr size_t kInline = 8;
  Str inline_texts[kInline];
  Vec<Str> more_texts;
  Str* texts = inline_texts;
  if (values.size() > kInline) {
    more_texts.resize(values.size());
    texts = more_texts.data();
  }
  bool plain = true;
  size_t n = 0;
  for (const TemplateValue& value : values) {
    texts[n++] = value.text;
    plain = plain && value.located.is_call_site() && value.token == nullptr;
  }
  Vec<FilledValue> placed;
  String text = fill_template(form, texts, n, plain ? nullptr : &placed);
  Vec<LocatedText::Part> parts;
  for (const FilledValue& p : placed) {
    const TemplateValue& value = values.begin()[p.index];
    if (value.located.is_call_site() && value.token == nullptr) continue;
    parts.push_back(LocatedText::Part{p.begin, p.end, value.located, value.token});
  }
  return LocatedText(std::move(text), std::move(parts), at);
}

namespace {

// Gives the trees [begin, end), lexed from `located`'s text with offset
// spans (lex_append_offsets), at every depth, the spans the text says,
// with the rest of the text at `at`.
void locate_lexed(TokenTree* begin, TokenTree* end, const LocatedText& located, Span at) {
  // The parts' offsets in the text as lexed; a copy only for a text that
  // lexing changes (a byte order mark, CR LF).
  const String& text = located.text();
  Vec<LocatedText::Part> moved_parts;
  const Vec<LocatedText::Part>* parts_as_lexed = &located.parts();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0 || text.find('\r') != String::npos) {
    moved_parts = located.parts();
    for (LocatedText::Part& part : moved_parts) {
      part.begin = lexed_offset(text, part.begin);
      part.end = lexed_offset(text, part.end);
    }
    parts_as_lexed = &moved_parts;
  }
  const Vec<LocatedText::Part>& parts = *parts_as_lexed;
  const Span default_span = Span::located_at_call_site(at);
  walk(begin, end, [&](TokenTree& tree) {
    // Each lexed token's span id is 1 + its offset.
    const size_t offset = tree.span().id - 1;
    const LocatedText::Part* from = nullptr;
    for (const LocatedText::Part& part : parts) {
      if (offset >= part.begin && offset < part.end) from = &part;
    }
    if (from != nullptr && from->token != nullptr && offset == from->begin && !tree.is_group() &&
        token_text(tree) == token_text(*from->token)) {
      tree = *from->token;
    } else if (from == nullptr || from->located.is_call_site()) {
      // Also a value given as a token that the text around it lexed into
      // something else (a library path that opens a comment or a string):
      // the lexed tokens stand, as plain lexing would give them.
      tree.set_span(default_span);
    } else {
      tree.set_span(Span::located_at_call_site(from->located));
    }
  });
}

}  // namespace

Result<Unit> push_located(StreamBuilder& out, const LocatedText& located) {
  if (located.is_plain()) return out.push_parsed(located.text());
  Vec<TokenTree>& trees = out.stream_.trees();
  const size_t first = trees.size();
  // The same failure, reported as push_parsed reports it.
  if (!lex_append_offsets(located.text(), out.stream_)) return out.push_parsed(located.text());
  locate_lexed(trees.data() + first, trees.data() + trees.size(), located, located.at());
  return Unit{};
}

Result<Unit> RepeatedTemplate::push(StreamBuilder& out, Span at) {
  if (!lexed_) {
    // A text that does not lex fails as push_located fails on it.
    if (!lex_append_offsets(text_.text(), trees_)) {
      return push_located(out, LocatedText(text_.text(), text_.parts(), at));
    }
    lexed_ = true;
  }
  Vec<TokenTree>& trees = out.stream_.trees();
  const size_t first = trees.size();
  // The room that lexing the text there would make (a tree every three
  // bytes, at least doubling), so that the stream grows as it would.
  const size_t wanted = first + text_.text().size() / 3 + 1;
  if (trees.capacity() < wanted) trees.reserve(wanted > 2 * trees.capacity() ? wanted : 2 * trees.capacity());
  if (text_.parts().empty()) {
    // Every token at `at`, as locate_lexed would place them.
    const Span located = Span::located_at_call_site(at);
    for (const TokenTree& tree : trees_) {
      TokenTree& copy = trees.emplace_back(tree);
      copy.set_span(located);
      if (copy.is_group()) {
        Vec<TokenTree>& inner = copy.as_group().stream().trees();
        walk(inner.data(), inner.data() + inner.size(), [&](TokenTree& nested) { nested.set_span(located); });
      }
    }
  } else {
    out.stream_.extend(trees_);
    locate_lexed(trees.data() + first, trees.data() + trees.size(), text_, at);
  }
  return Unit{};
}

void locate_all(Vec<TokenTree>& trees, Span at) {
  if (at.is_call_site()) return;
  const Span located = Span::located_at_call_site(at);
  walk(trees.data(), trees.data() + trees.size(), [&](TokenTree& tree) { tree.set_span(located); });
}

}  // namespace wexel
