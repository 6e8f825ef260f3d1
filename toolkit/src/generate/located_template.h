// Template texts whose tokens are reported at the input they were made for:
// each token is located at an input span (resolved at the call site, so
// names mean what they mean in plain template text), and a value may stand
// as an input token of its own.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "host/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/stream_builder.h"

namespace wexel {

// One value of a template for push_template.
struct TemplateValue {
  TemplateValue(std::string_view text, Span located = Span::call_site()) : text(text), located(located) {}
  // `token` itself stands where the value's text is; its text is the value.
  TemplateValue(std::string_view text, const TokenTree& token) : text(text), token(&token) {}

  std::string_view text;
  // Where the value's tokens are located; the call site: where the rest of
  // the template's tokens are.
  Span located = Span::call_site();
  // Appended instead of the one token that the value's text lexes to.
  const TokenTree* token = nullptr;
};

// Fills `form` as fill_template does, lexes it and appends its tokens as
// push_parsed does (with the same error when it does not lex), every token
// located at `at` (Span::located_at_call_site), except the tokens of a
// value with its own location or token.
Result<Unit> push_template(StreamBuilder& out, std::string_view form, std::initializer_list<TemplateValue> values,
                           Span at);

// Locates every tree of `trees`, at every depth, at `at` (resolved at the
// call site); nothing changes when `at` is the call site.
void locate_all(std::vector<TokenTree>& trees, Span at);

}  // namespace wexel
