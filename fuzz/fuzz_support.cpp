/*
 * Turns token streams into the flat records of the C ABI and back, brings trees into a form that
 * can be compared after a trip through text, and judges whether a stream is a run of
 * compile_error! invocations. The conversions keep their own stack of frames instead of recursing,
 * so deep nesting costs heap and not call stack. The shape checks report by returning text, empty
 * for success, while records that make no sense end the process through fail. from_records depends
 * on the layout to_records writes: a group's record first, then all its contents.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tokens/lexer.h"
#include "tokens/render.h"

namespace wexel::fuzz {

void fail(const char* property, const std::string& detail) {
  std::fprintf(stdout, "\n==== fuzz property broken: %s\n%s\n", property, detail.c_str());
  // abort need not flush stdio buffers, so without this the report could be lost.
  std::fflush(stdout);
  std::abort();
}

TokenStream without_invisible_groups(const TokenStream& stream) {
  struct Frame {
    const TokenStream* in;
    size_t next;
    TokenStream out;
    // Set for invisible groups, whose finished contents join the parent's stream directly. The
    // root's value is not read, since the empty stack is tested first.
    bool splice;
    Delimiter delimiter;
    Span span;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&stream, 0, TokenStream(), false, Delimiter::None, Span::call_site()});
  for (;;) {
    Frame& f = stack.back();
    if (f.next == f.in->size()) {
      Frame done = std::move(f);
      stack.pop_back();
      if (stack.empty()) return std::move(done.out);
      if (done.splice) {
        stack.back().out.extend(std::move(done.out));
      } else {
        Group group(done.delimiter, std::move(done.out));
        group.set_span(done.span);
        stack.back().out.push(std::move(group));
      }
      continue;
    }
    // next moves on before the push_back below, which may reallocate the stack and leave f
    // dangling.
    const TokenTree& tree = (*f.in)[f.next++];
    if (tree.is_group()) {
      const Group& g = tree.as_group();
      stack.push_back(Frame{&g.stream(), 0, TokenStream(), g.delimiter() == Delimiter::None, g.delimiter(), g.span()});
    } else {
      f.out.push(tree);
    }
  }
}

void literal_line_ends_as_relexed(TokenStream& stream) {
  walk_trees(stream, [](TokenTree& tree, size_t) {
    if (!tree.is_literal() || tree.as_literal().to_string().find("\r\n") == std::string::npos) return;
    String text = tree.as_literal().to_string();
    String out;
    // Only a CR directly before an LF is dropped: a, CR, LF, b, CR, c becomes a, LF, b, CR, c.
    for (size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
    tree = Literal::unchecked(std::move(out), tree.span());
  });
}

namespace {

// The shape of one `compile_error! { "message" }`: empty when it is one.
std::string one_compile_error_shape(const TokenStream& out) {
  // The three indexes are read unchecked; compile_error_shape passes exactly three trees.
  if (!out[0].is_ident("compile_error"))
    return "first tree is not `compile_error`: " + testing_support::describe(out[0], true);
  if (!out[1].is_punct('!')) return "second tree is not `!`: " + testing_support::describe(out[1], true);
  if (!out[2].is_group() || out[2].as_group().delimiter() != Delimiter::Brace)
    return "third tree is not a brace group: " + testing_support::describe(out[2], true);
  if (out[0].span() != out[1].span() || out[1].span() != out[2].span()) return "the three trees differ in span";
  const TokenStream& inside = out[2].as_group().stream();
  if (inside.size() != 1 || !inside[0].is_literal()) return "the brace group does not hold one literal";
  const std::string& text = inside[0].as_literal().to_string();
  // The size test keeps a lone quote from counting as both ends. Raw and byte strings are refused
  // here, as they start with r or b.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return "the message is not a plain string: " + text;
  // Quotes at both ends are not enough: the text "a" "b" has them too but lexes to two trees.
  auto relexed = lex(text);
  if (!relexed || relexed->size() != 1 || !(*relexed)[0].is_literal() || (*relexed)[0].as_literal().to_string() != text)
    return "the message literal does not lex as itself: " + text;
  return {};
}

}  // namespace

std::string compile_error_shape(const TokenStream& out) {
  if (out.is_empty() || out.size() % 3 != 0)
    return "not a multiple of three top-level trees: " + std::to_string(out.size());
  // Errors are numbered from 0, so a bad tree at index 4 is reported as error 1.
  for (size_t i = 0; i < out.size(); i += 3) {
    TokenStream one;
    for (size_t k = i; k < i + 3; ++k) one.push(out[k]);
    std::string shape = one_compile_error_shape(one);
    if (!shape.empty()) return "error " + std::to_string(i / 3) + ": " + shape;
  }
  return {};
}

Records to_records(const TokenStream& stream) {
  Records out;
  struct Frame {
    const TokenStream* s;
    size_t next;
    size_t record;  // the group's record; SIZE_MAX for the root
  };
  std::vector<Frame> stack{{&stream, 0, SIZE_MAX}};
  const auto text_of = [&out](WexelToken& record, Str text) {
    // Taken before the append: ab followed by cde gives offsets 0 and 2.
    record.text_offset = static_cast<uint32_t>(out.text.size());
    record.text_len = static_cast<uint32_t>(text.size());
    out.text.append(text.data(), text.size());
  };
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.s->size()) {
      if (f.record != SIZE_MAX)
        out.tokens[f.record].group_len = static_cast<uint32_t>(out.tokens.size() - f.record - 1);
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*f.s)[f.next++];
    WexelToken record{};
    record.span = tree.span().id;
    switch (tree.kind()) {
      case TokenTree::Kind::Group:
        record.kind = WEXEL_TOKEN_GROUP;
        record.detail = static_cast<uint8_t>(tree.as_group().delimiter());
        out.tokens.push_back(record);
        stack.push_back({&tree.as_group().stream(), 0, out.tokens.size() - 1});
        // The group's record had to go in ahead of its contents, so the push after the switch is
        // skipped.
        continue;
      case TokenTree::Kind::Ident:
        record.kind = WEXEL_TOKEN_IDENT;
        text_of(record, tree.as_ident().to_string());
        break;
      case TokenTree::Kind::Punct:
        record.kind = WEXEL_TOKEN_PUNCT;
        record.detail = tree.as_punct().spacing() == Spacing::Joint ? WEXEL_SPACING_JOINT : WEXEL_SPACING_ALONE;
        record.punct = static_cast<uint8_t>(tree.as_punct().as_char());
        break;
      case TokenTree::Kind::Literal:
        record.kind = WEXEL_TOKEN_LITERAL;
        text_of(record, tree.as_literal().to_string());
        break;
    }
    out.tokens.push_back(record);
  }
  return out;
}

TokenStream from_records(const WexelOutput& output) {
  struct Frame {
    size_t end;
    Delimiter delimiter;
    Span span;
    TokenStream stream;
  };
  std::vector<Frame> open;
  open.push_back(Frame{output.token_count, Delimiter::None, Span::call_site(), TokenStream()});
  const auto close_until = [&open](size_t index) {
    // One index can end several groups. For ( { x } ) the group lengths are 2 and 1, both ends are
    // 3, and the inner group is closed first. The root stays open.
    while (open.size() > 1 && open.back().end == index) {
      Frame done = std::move(open.back());
      open.pop_back();
      Group group(done.delimiter, std::move(done.stream));
      group.set_span(done.span);
      open.back().stream.push(std::move(group));
    }
  };
  const auto text_of = [&output](const WexelToken& r) {
    // The sum is made in 64 bits, since two 32-bit values could wrap and pass the test.
    WEXEL_FUZZ_CHECK(uint64_t{r.text_offset} + r.text_len <= output.text_len, "output text out of bounds");
    return String(output.text + r.text_offset, r.text_len);
  };
  for (size_t i = 0; i < output.token_count; ++i) {
    close_until(i);
    const WexelToken& r = output.tokens[i];
    const Span span{r.span};
    switch (r.kind) {
      case WEXEL_TOKEN_GROUP:
        WEXEL_FUZZ_CHECK(r.detail <= WEXEL_DELIMITER_NONE, "unknown delimiter in output records");
        // close_until has popped every group ending at i, so the parent's end is at least i + 1
        // and the subtraction cannot wrap.
        WEXEL_FUZZ_CHECK(r.group_len <= open.back().end - (i + 1), "output group overruns its parent");
        open.push_back(Frame{i + 1 + r.group_len, static_cast<Delimiter>(r.detail), span, TokenStream()});
        break;
      case WEXEL_TOKEN_IDENT: {
        String text = text_of(r);
        WEXEL_FUZZ_CHECK(Ident::is_valid(text), "output identifier is not valid: " + text);
        open.back().stream.push(Ident::unchecked(std::move(text), span));
        break;
      }
      case WEXEL_TOKEN_PUNCT: {
        WEXEL_FUZZ_CHECK(Punct::is_valid(static_cast<char>(r.punct)) && r.detail <= WEXEL_SPACING_JOINT,
                         "output punct is not valid");
        Punct punct(static_cast<char>(r.punct), r.detail == WEXEL_SPACING_JOINT ? Spacing::Joint : Spacing::Alone);
        punct.set_span(span);
        open.back().stream.push(punct);
        break;
      }
      case WEXEL_TOKEN_LITERAL: open.back().stream.push(Literal::unchecked(text_of(r), span)); break;
      case WEXEL_TOKEN_TEXT: {
        // Call-site trees as source text, which the caller lexes.
        const std::string text = text_of(r);
        auto lexed = lex(text);
        WEXEL_FUZZ_CHECK(lexed.has_value(), "an output text run does not lex (" +
                                                (lexed ? std::string() : lexed.error().message) + "): " + text);
        // lex without a source map puts its trees at the call site, so another span would be lost.
        WEXEL_FUZZ_CHECK(r.span == 0, "an output text run with a span");
        open.back().stream.extend(std::move(lexed).value());
        break;
      }
      default: fail("output record kind", std::to_string(r.kind));
    }
  }
  // Groups that reach the last record have no later record to close them.
  close_until(output.token_count);
  WEXEL_FUZZ_CHECK(open.size() == 1, "output groups left open");
  return std::move(open.front().stream);
}

}  // namespace wexel::fuzz
