// Template texts whose tokens are reported at the input they were made for:
// each token is located at an input span (resolved at the call site, so
// names mean what they mean in plain template text), and a value may stand
// as an input token of its own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

// One value of a template for fill_located and push_template.
struct TemplateValue {
  TemplateValue(Str text, Span located = Span::call_site()) : text(text), located(located) {}
  // `token` itself stands where the value's text is; its text is the value.
  TemplateValue(Str text, const TokenTree& token) : text(text), token(&token) {}

  Str text;
  // Where the value's tokens are located; the call site: where the rest of
  // the template's tokens are.
  Span located = Span::call_site();
  // Appended instead of the one token that the value's text lexes to
  // (when the text around it lets it lex to that token).
  const TokenTree* token = nullptr;
};

// A source text to be lexed, with where its tokens are located: the bytes
// of each filled value with its own location or token, and the rest at
// `at`. A plain text (from a string) has every token at the call site.
class LocatedText {
 public:
  struct Part {
    size_t begin;
    size_t end;
    Span located;
    // Must outlive the text's lexing.
    const TokenTree* token;
  };

  LocatedText(String text) : text_(std::move(text)) {}
  LocatedText(Str text) : text_(text) {}
  LocatedText(const char* text) : text_(text) {}
  LocatedText(String text, Vec<Part> parts, Span at) : text_(std::move(text)), parts_(std::move(parts)), at_(at) {}

  const String& text() const { return text_; }
  const Vec<Part>& parts() const { return parts_; }
  Span at() const { return at_; }
  // Whether every token is at the call site.
  bool is_plain() const { return parts_.empty() && at_.is_call_site(); }

 private:
  String text_;
  Vec<Part> parts_;
  Span at_ = Span::call_site();
};

// Fills `form` as fill_template does; the tokens of the result are located
// at `at`, except those of a value with its own location or token.
LocatedText fill_located(Str form, std::initializer_list<TemplateValue> values, Span at = Span::call_site());

// Lexes the text and appends its tokens as push_parsed does (with the same
// error when it does not lex), each located where the text says
// (Span::located_at_call_site).
Result<Unit> push_located(StreamBuilder& out, const LocatedText& text);

// push_located of fill_located.
inline Result<Unit> push_template(StreamBuilder& out, Str form, std::initializer_list<TemplateValue> values, Span at) {
  return push_located(out, fill_located(form, values, at));
}

// A template filled once and appended many times, each time located at an
// `at` of its own: what push_template(out, form, values, at) appends, for
// the cost of a copy after the first, which lexes it. The values' tokens
// must outlive the description; the text's own location is not used.
class RepeatedTemplate {
 public:
  RepeatedTemplate(Str form, std::initializer_list<TemplateValue> values) : text_(fill_located(form, values)) {}
  // A text without values, such as a path.
  explicit RepeatedTemplate(LocatedText text) : text_(std::move(text)) {}

  Result<Unit> push(StreamBuilder& out, Span at);

 private:
  LocatedText text_;
  // The text's trees with offset spans (lex_append_offsets), once lexed.
  TokenStream trees_;
  bool lexed_ = false;
};

// Locates every tree of `trees`, at every depth, at `at` (resolved at the
// call site); nothing changes when `at` is the call site.
void locate_all(Vec<TokenTree>& trees, Span at);

}  // namespace wexel
