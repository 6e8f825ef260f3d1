#include "toolkit/src/generate/located_template.h"

#include <string>
#include <utility>

#include "host/abort.h"
#include "host/lexer.h"
#include "toolkit/src/generate/template_text.h"

namespace wexel {

namespace {

// Calls `visit(tree)` for every tree of `trees` at every depth, parents
// first, without recursion. `visit` may change a tree, not its children.
template <class Visit>
void walk(std::vector<TokenTree>& trees, Visit&& visit) {
  std::vector<std::vector<TokenTree>*> pending{&trees};
  while (!pending.empty()) {
    std::vector<TokenTree>& level = *pending.back();
    pending.pop_back();
    for (TokenTree& tree : level) {
      visit(tree);
      if (tree.is_group()) pending.push_back(&tree.as_group().stream().trees());
    }
  }
}

std::string token_text(const TokenTree& tree) {
  if (tree.is_ident()) return tree.as_ident().to_string();
  if (tree.is_literal()) return tree.as_literal().to_string();
  return std::string();
}

}  // namespace

Result<Unit> push_template(StreamBuilder& out, std::string_view form, std::initializer_list<TemplateValue> values,
                           Span at) {
  std::vector<std::string_view> texts;
  texts.reserve(values.size());
  bool plain = at.is_call_site();
  for (const TemplateValue& value : values) {
    texts.push_back(value.text);
    plain = plain && value.located.is_call_site() && value.token == nullptr;
  }
  std::vector<FilledValue> placed;
  std::string text = fill_template(form, texts.data(), texts.size(), &placed);
  if (plain) return out.push_parsed(text);

  SourceMap map;
  auto lexed = lex(text, map);
  if (!lexed) return out.push_parsed(text);  // the same failure, reported as push_parsed reports it
  TokenStream stream = std::move(lexed).value();
  const Span default_span = Span::located_at_call_site(at);
  walk(stream.trees(), [&](TokenTree& tree) {
    const SourceLocation* location = map.find(tree.span());
    if (location == nullptr) internal_abort("a lexed template token without a location");
    const FilledValue* from = nullptr;
    for (const FilledValue& p : placed) {
      if (location->offset >= p.begin && location->offset < p.end) from = &p;
    }
    if (from == nullptr) {
      tree.set_span(default_span);
      return;
    }
    const TemplateValue& value = values.begin()[from->index];
    if (value.token != nullptr) {
      if (tree.is_group() || token_text(tree) != value.text) {
        internal_abort("a template value given as a token lexes to other tokens: " + std::string(value.text));
      }
      tree = *value.token;
      return;
    }
    tree.set_span(value.located.is_call_site() ? default_span : Span::located_at_call_site(value.located));
  });
  out.extend(std::move(stream));
  return Unit{};
}

void locate_all(std::vector<TokenTree>& trees, Span at) {
  if (at.is_call_site()) return;
  const Span located = Span::located_at_call_site(at);
  walk(trees, [&](TokenTree& tree) { tree.set_span(located); });
}

}  // namespace wexel
