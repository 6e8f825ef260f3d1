/*
 * Walks token trees to compare, rewrite, measure and check them, and converts them to and from the
 * flat records of the C ABI. The walks keep explicit stacks or work lists, so deeply nested input
 * costs heap memory and not call stack. Their frames point into the streams being walked, which
 * therefore must outlive the walk. Checks that return text use an empty result for success and
 * leave reporting to the caller, while reading output records aborts at the first record that
 * breaks a rule.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/lexer.h"
#include "host/render.h"

namespace wexel::fuzz {

void fail(const char* property, const std::string& detail) {
  std::fprintf(stdout, "\n==== fuzz property broken: %s\n%s\n", property, detail.c_str());
  // abort() need not flush stdio buffers, so without this the report could be lost when stdout is
  // a pipe or a file.
  std::fflush(stdout);
  std::abort();
}

namespace {

// Names a group by its delimiter alone, so a message stays short however much the group holds; the
// path from first_difference tells where it sits.
std::string describe(const TokenTree& tree) {
  std::string span = " @" + std::to_string(tree.span().id);
  switch (tree.kind()) {
    case TokenTree::Kind::Group: return std::string("group ") + debug_name(tree.as_group().delimiter()) + span;
    case TokenTree::Kind::Ident: return "ident `" + tree.as_ident().to_string() + "`" + span;
    case TokenTree::Kind::Punct:
      return std::string("punct `") + tree.as_punct().as_char() + "` " +
             (tree.as_punct().spacing() == Spacing::Joint ? "Joint" : "Alone") + span;
    case TokenTree::Kind::Literal: return "literal `" + tree.as_literal().to_string() + "`" + span;
  }
  return "?";
}

// Whether the spacing of the punct at `i` shows in a text rendering: only
// a punct that follows it directly can fuse with it, and the apostrophe
// that starts a lifetime never does.
bool spacing_observable(const std::vector<TokenTree>& trees, size_t i) {
  // A punct at the end of its stream, or before an ident, literal or group, has nothing to fuse
  // with.
  if (i + 1 >= trees.size() || !trees[i + 1].is_punct()) return false;
  const Punct& next = trees[i + 1].as_punct();
  // In `&'a` the trees are `&`, a Joint `'` and the ident `a`, so the spacing of `&` does not
  // count. In `&&` the first `&` is followed by a punct that starts no lifetime, so its spacing
  // does.
  const bool lifetime = next.as_char() == '\'' && next.spacing() == Spacing::Joint && i + 2 < trees.size() &&
                        trees[i + 2].is_ident();
  return !lifetime;
}

}  // namespace

// Both streams are walked in step, and the path in the result lists indices from the root:
// `[2][0]` is the first tree inside the third top-level tree. Contents of a group are compared
// before its later siblings, so the result is the first difference in pre-order.
std::string first_difference(const TokenStream& actual, const TokenStream& expected, SpacingRule spacing,
                             bool compare_spans) {
  struct Frame {
    const TokenStream* a;
    const TokenStream* e;
    size_t i;
    std::string path;
  };
  std::vector<Frame> stack{{&actual, &expected, 0, ""}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::vector<TokenTree>& a = f.a->trees();
    const std::vector<TokenTree>& e = f.e->trees();
    // Lengths are compared only once one side runs out, so a differing tree earlier in the stream
    // is reported in preference to the length mismatch it may have caused.
    if (f.i == a.size() || f.i == e.size()) {
      if (a.size() != e.size()) {
        const std::string at = f.path + "[" + std::to_string(f.i) + "]";
        return a.size() < e.size() ? at + ": actual ends, expected " + describe(e[f.i])
                                   : at + ": expected ends, actual has " + describe(a[f.i]);
      }
      stack.pop_back();
      continue;
    }
    // The index moves on before any descent, so this frame resumes at the next sibling once the
    // child frame is popped.
    const size_t i = f.i++;
    const TokenTree& x = a[i];
    const TokenTree& y = e[i];
    // Kinds must match before the switch below, which reads `y` through the accessor chosen by the
    // kind of `x`.
    bool same = x.kind() == y.kind() && (!compare_spans || x.span() == y.span());
    if (same) {
      switch (x.kind()) {
        case TokenTree::Kind::Group: same = x.as_group().delimiter() == y.as_group().delimiter(); break;
        case TokenTree::Kind::Ident: same = x.as_ident().to_string() == y.as_ident().to_string(); break;
        case TokenTree::Kind::Literal: same = x.as_literal().to_string() == y.as_literal().to_string(); break;
        case TokenTree::Kind::Punct:
          same = x.as_punct().as_char() == y.as_punct().as_char();
          // Whether spacing shows is judged on the expected trees. The actual tree at `i + 1` has
          // not been compared yet; if it differs, the next step reports it.
          if (same && (spacing == SpacingRule::Exact || spacing_observable(e, i)))
            same = x.as_punct().spacing() == y.as_punct().spacing();
          break;
      }
    }
    const std::string at = f.path + "[" + std::to_string(i) + "]";
    if (!same) return at + ": actual " + describe(x) + ", expected " + describe(y);
    // push_back may reallocate the stack and leave `f` dangling, so this has to stay its last
    // possible use in the step.
    if (x.is_group()) stack.push_back({&x.as_group().stream(), &y.as_group().stream(), 0, at});
  }
  return {};
}

// Each open group collects its output in its own frame. When it ends, that output is either
// spliced into the parent or rebuilt as a group with the old delimiter and span. With an invisible
// group around `b (c)`, the stream `a b (c) d` comes out as four top-level trees; an empty
// invisible group disappears.
TokenStream without_invisible_groups(const TokenStream& stream) {
  struct Frame {
    const TokenStream* in;
    size_t next;
    TokenStream out;
    bool splice;
    Delimiter delimiter;
    Span span;
  };
  std::vector<Frame> stack;
  // The root's splice flag, delimiter and span are placeholders: the function returns its output
  // before they are looked at.
  stack.push_back(Frame{&stream, 0, TokenStream(), false, Delimiter::None, Span::call_site()});
  for (;;) {
    Frame& f = stack.back();
    if (f.next == f.in->size()) {
      Frame done = std::move(f);
      stack.pop_back();
      if (stack.empty()) return std::move(done.out);
      if (done.splice) {
        // Nested invisible groups flatten fully, since the inner contents land in an output that
        // is itself spliced later.
        stack.back().out.extend(std::move(done.out));
      } else {
        Group group(done.delimiter, std::move(done.out));
        group.set_span(done.span);
        stack.back().out.push(std::move(group));
      }
      continue;
    }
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
  // The pointers stay valid because only literals are replaced, in place; no stream grows and no
  // group moves.
  std::vector<TokenStream*> pending{&stream};
  while (!pending.empty()) {
    TokenStream* s = pending.back();
    pending.pop_back();
    for (TokenTree& tree : *s) {
      if (tree.is_group()) {
        pending.push_back(&tree.as_group().stream());
      } else if (tree.is_literal() && tree.as_literal().to_string().find("\r\n") != std::string::npos) {
        std::string text = tree.as_literal().to_string();
        std::string out;
        // Drops a CR only directly before an LF, in a single pass: CR CR LF becomes CR LF, and a
        // lone CR stays.
        for (size_t i = 0; i < text.size(); ++i)
          if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
        tree = Literal::unchecked(std::move(out), tree.span());
      }
    }
  }
}

size_t max_depth(const TokenStream& stream) {
  struct Frame {
    const TokenStream* s;
    size_t next;
  };
  std::vector<Frame> stack{{&stream, 0}};
  size_t deepest = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.s->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*f.s)[f.next++];
    if (tree.is_group()) {
      stack.push_back({&tree.as_group().stream(), 0});
      // The stack holds the root and one frame per open group, hence the minus one. `a (b [c])`
      // reaches three frames and gives 2. An empty group counts too, as it is pushed before its
      // contents are looked at.
      if (stack.size() - 1 > deepest) deepest = stack.size() - 1;
    }
  }
  return deepest;
}

std::vector<uint32_t> span_ids(const TokenStream& stream) {
  struct Frame {
    const TokenStream* s;
    size_t next;
  };
  std::vector<Frame> stack{{&stream, 0}};
  std::vector<uint32_t> out;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.s->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& tree = (*f.s)[f.next++];
    // The id is recorded before descending, which gives the pre-order; repeated ids are kept.
    out.push_back(tree.span().id);
    if (tree.is_group()) stack.push_back({&tree.as_group().stream(), 0});
  }
  return out;
}

bool starts_with_impl(const TokenStream& out) {
  size_t i = 0;
  // Skips two trees per attribute. An inner attribute `#![x]` stops the loop at its `#`, so the
  // result is false, as it is for an empty stream.
  while (i + 1 < out.size() && out[i].is_punct('#') && out[i + 1].is_group() &&
         out[i + 1].as_group().delimiter() == Delimiter::Bracket) {
    i += 2;
  }
  return i < out.size() && out[i].is_ident("impl");
}

std::string compile_error_shape(const TokenStream& out) {
  // The checks build on one another: the indexing below needs exactly three trees, and the group
  // access needs the delimiter check.
  if (out.size() != 3) return "not three top-level trees: " + std::to_string(out.size());
  if (!out[0].is_ident("compile_error")) return "first tree is not `compile_error`: " + describe(out[0]);
  if (!out[1].is_punct('!')) return "second tree is not `!`: " + describe(out[1]);
  if (!out[2].is_group() || out[2].as_group().delimiter() != Delimiter::Brace)
    return "third tree is not a brace group: " + describe(out[2]);
  if (out[0].span() != out[1].span() || out[1].span() != out[2].span()) return "the three trees differ in span";
  const TokenStream& inside = out[2].as_group().stream();
  if (inside.size() != 1 || !inside[0].is_literal()) return "the brace group does not hold one literal";
  const std::string& text = inside[0].as_literal().to_string();
  // The length test rejects a lone quote, which would otherwise count as both the opening and
  // closing one. Prefixed forms such as `r"x"` and `b"x"` fail on their first character.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return "the message is not a plain string: " + text;
  auto relexed = lex(text);
  // Outer quotes alone prove little: `"a" "b"` has them but lexes as two literals.
  if (!relexed || relexed->size() != 1 || !(*relexed)[0].is_literal() ||
      (*relexed)[0].as_literal().to_string() != text)
    return "the message literal does not lex as itself: " + text;
  return {};
}

// A group's record is written before its contents with a length of zero, which is filled in when
// its frame ends. The frame keeps an index and not a pointer, because the token vector reallocates
// as it grows.
Records to_records(const TokenStream& stream) {
  Records out;
  struct Frame {
    const TokenStream* s;
    size_t next;
    size_t record;  // the group's record; SIZE_MAX for the root
  };
  std::vector<Frame> stack{{&stream, 0, SIZE_MAX}};
  const auto text_of = [&out](WexelToken& record, const std::string& text) {
    // The offset must be taken before the text is appended.
    record.text_offset = static_cast<uint32_t>(out.text.size());
    record.text_len = static_cast<uint32_t>(text.size());
    out.text += text;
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
        // The group's record is already stored, so the push after the switch must be skipped.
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

// Rebuilds nesting from the lengths: an open frame remembers the index just past its last
// descendant and is closed when the loop gets there.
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
    // Several groups can end at one index. For `((a))` both end at 3 and close innermost first,
    // each into its parent. The root is kept open even when its end matches.
    while (open.size() > 1 && open.back().end == index) {
      Frame done = std::move(open.back());
      open.pop_back();
      Group group(done.delimiter, std::move(done.stream));
      group.set_span(done.span);
      open.back().stream.push(std::move(group));
    }
  };
  const auto text_of = [&output](const WexelToken& r) {
    // Adding in 64 bits keeps a large offset plus length from wrapping around to a small value
    // that would pass.
    WEXEL_FUZZ_CHECK(uint64_t{r.text_offset} + r.text_len <= output.text_len, "output text out of bounds");
    return std::string(output.text + r.text_offset, r.text_len);
  };
  for (size_t i = 0; i < output.token_count; ++i) {
    // Closing comes before record `i` is read, so that the record lands in the right parent, and
    // an empty group closes right after it opened.
    close_until(i);
    const WexelToken& r = output.tokens[i];
    const Span span{r.span};
    switch (r.kind) {
      case WEXEL_TOKEN_GROUP:
        WEXEL_FUZZ_CHECK(r.detail <= WEXEL_DELIMITER_NONE, "unknown delimiter in output records");
        // The subtraction cannot wrap, since groups ending at `i` were just closed and the
        // innermost end is beyond `i`. The check also keeps inner ends within outer ones, which
        // close_until relies on when it looks only at the top frame.
        WEXEL_FUZZ_CHECK(r.group_len <= open.back().end - (i + 1), "output group overruns its parent");
        open.push_back(Frame{i + 1 + r.group_len, static_cast<Delimiter>(r.detail), span, TokenStream()});
        break;
      case WEXEL_TOKEN_IDENT: {
        std::string text = text_of(r);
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
      case WEXEL_TOKEN_LITERAL:
        open.back().stream.push(Literal::unchecked(text_of(r), span));
        break;
      case WEXEL_TOKEN_TEXT: {
        // Call-site trees as source text, which the caller lexes.
        const std::string text = text_of(r);
        auto lexed = lex(text);
        WEXEL_FUZZ_CHECK(lexed.has_value(), "an output text run does not lex (" +
                                                (lexed ? std::string() : lexed.error().message) + "): " + text);
        // The run is lexed without a source map, so its trees sit at the call site and a span in
        // the record would be silently lost.
        WEXEL_FUZZ_CHECK(r.span == 0, "an output text run with a span");
        // A run is one record in its group's length, however many trees it lexes to.
        open.back().stream.extend(std::move(lexed).value());
        break;
      }
      default:
        fail("output record kind", std::to_string(r.kind));
    }
  }
  // Groups that reach the last record have no following record to trigger their closing.
  close_until(output.token_count);
  WEXEL_FUZZ_CHECK(open.size() == 1, "output groups left open");
  return std::move(open.front().stream);
}

}  // namespace wexel::fuzz
