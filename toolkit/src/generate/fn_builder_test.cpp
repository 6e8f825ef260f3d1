/*
 * Describes functions on an impl block and compares the tokens that come out with Rust text.
 * `only_function` does the shared work: it opens an impl for a plain type, lets the test describe
 * a function, finishes the generator and returns the stream inside the impl's braces. An empty
 * stream therefore means that nothing was added, which is how the failure tests check that a
 * failed or abandoned builder leaves no trace.
 */
#include "toolkit/src/generate/fn_builder.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/cpp/token_compare.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/generate/impl_for.h"

namespace wexel {
namespace {

// Each text as a template of its own.
wexel::Vec<wexel::LocatedText> as_located(const wexel::Vec<wexel::String>& texts) {
  wexel::Vec<wexel::LocatedText> out;
  for (const wexel::String& t : texts) out.emplace_back(t);
  return out;
}

using testing_support::tokens_match;

// The one function of an impl block on a non-generic type, as tokens.
TokenStream only_function(const std::function<Result<Unit>(ImplFor&)>& describe, Result<Unit>* outcome = nullptr) {
  Generator g(Ident("Foo", Span{3}), wexel::nullopt, wexel::nullopt);
  {
    // The inner scope destroys `impl` before `finish` is called on the generator it came from.
    ImplFor impl = g.open_impl("X");
    Result<Unit> r = describe(impl);
    // Hands the result out beside the tokens, so a test can look at both the error and what was
    // left in the block.
    if (outcome) *outcome = r;
  }
  Result<TokenStream> out = g.finish();
  EXPECT_TRUE(out.has_value());
  // impl X for Foo { ... }
  if (!out || out->size() != 5 || !(*out)[4].is_group()) {
    ADD_FAILURE() << "unexpected impl shape";
    return TokenStream();
  }
  // Index 4 is the brace group, after `impl`, `X`, `for` and `Foo`.
  return (*out)[4].as_group().stream();
}

TEST(FnBuilder, EncodeSignature) {
  TokenStream f = only_function([](ImplFor& impl) {
    // The setters return references to the temporary builder, which lives until the end of the
    // full expression, so `body` has to close the same chain.
    return impl.open_fn("encode")
        .with_generic_deps("__E", {"::wexel::enc::Encoder"})
        .set_self_arg(FnSelfArg::RefSelf)
        .with_arg("encoder", "&mut __E")
        .set_return_type("core::result::Result<(), ::wexel::error::EncodeError>")
        .body([](StreamBuilder& b) { return b.push_parsed("core::result::Result::Ok(())"); });
  });
  EXPECT_TRUE(tokens_match(f,
                           "fn encode<__E: ::wexel::enc::Encoder>(&self, encoder: &mut __E)"
                           " -> core::result::Result<(), ::wexel::error::EncodeError>"
                           " { core::result::Result::Ok(()) }"));
  // The arrow is two joint puncts, right after the parameter group.
  size_t params = 0;
  while (params < f.size() && !f[params].is_group()) ++params;
  // The generics are written as plain `<` and `>` puncts, so the first group found is the
  // parameter list. The arrow needs the two positions after it, hence the bound check before
  // indexing.
  ASSERT_LT(params + 2, f.size());
  ASSERT_TRUE(f[params + 1].is_punct('-') && f[params + 2].is_punct('>'));
  // Joint spacing is what makes `-` and `>` read as one arrow.
  EXPECT_EQ(f[params + 1].as_punct().spacing(), Spacing::Joint);
}

TEST(FnBuilder, SignatureShapes) {
  struct Case {
    const char* name;
    FnSelfArg self_arg;
    wexel::Vec<std::pair<wexel::String, wexel::Vec<wexel::String>>> generics;
    wexel::Vec<std::pair<wexel::String, wexel::String>> args;
    // Null leaves the return type unset, and no arrow is expected.
    const char* return_type;
    const char* expected;
  };
  const Case cases[] = {
      {"self only keeps the trailing comma", FnSelfArg::RefSelf, {}, {}, nullptr, "fn f(&self,) {}"},
      {"no self, one argument", FnSelfArg::None, {}, {{"d", "&mut D"}}, nullptr, "fn f(d: &mut D) {}"},
      {"self kinds", FnSelfArg::TakeSelf, {}, {{"a", "u8"}, {"b", "u16"}}, nullptr, "fn f(self, a: u8, b: u16) {}"},
      {"mut self", FnSelfArg::MutTakeSelf, {}, {}, nullptr, "fn f(mut self,) {}"},
      {"ref mut self", FnSelfArg::MutSelf, {}, {}, nullptr, "fn f(&mut self,) {}"},
      {"parameter without bounds", FnSelfArg::None, {{"T", {}}}, {}, nullptr, "fn f<T>() {}"},
      {"two bounds and two parameters",
       FnSelfArg::None,
       {{"T", {"A", "B<u8>"}}, {"U", {"C"}}},
       {},
       "u8",
       "fn f<T: A + B<u8>, U: C>() -> u8 {}"},
  };
  for (const Case& c : cases) {
    // Names the table row in the message when a comparison fails.
    SCOPED_TRACE(c.name);
    TokenStream f = only_function([&](ImplFor& impl) {
      // A named builder is needed here because the setters run in loops and under a condition;
      // each changes `fn` in place, so the returned reference can be dropped.
      FnBuilder fn = impl.open_fn("f");
      fn.set_self_arg(c.self_arg);
      for (const auto& [name, bounds] : c.generics) fn.with_generic_deps(name, as_located(bounds));
      for (const auto& [name, type] : c.args) fn.with_arg(name, type);
      if (c.return_type) fn.set_return_type(c.return_type);
      // A fill that writes nothing still gives a body, the `{}` that ends every expected text.
      return fn.body([](StreamBuilder&) -> Result<Unit> { return Unit{}; });
    });
    EXPECT_TRUE(tokens_match(f, c.expected));
  }
}

TEST(FnBuilder, LaterReturnTypeReplacesEarlier) {
  TokenStream f = only_function([](ImplFor& impl) {
    // The return type is a single optional that each call overwrites, so only `u16` is rendered.
    return impl.open_fn("f").set_return_type("u8").set_return_type("u16").body(
        [](StreamBuilder&) -> Result<Unit> { return Unit{}; });
  });
  EXPECT_TRUE(tokens_match(f, "fn f() -> u16 {}"));
}

TEST(FnBuilder, FailuresAddNothing) {
  bool fill_ran = false;
  // Starts as a success, so the check for failure below passes only if the helper stored the
  // builder's result.
  Result<Unit> outcome = Unit{};
  TokenStream f = only_function(
      [&](ImplFor& impl) {
        // The crossed delimiters keep the type from lexing, which stops `body` while it renders
        // the signature, before the fill gets its turn.
        return impl.open_fn("f").with_arg("a", "Vec<(u8]>").body([&](StreamBuilder&) -> Result<Unit> {
          fill_ran = true;
          return Unit{};
        });
      },
      &outcome);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::PushParse);
  // The error carries the offending text unchanged, so the message can show which argument was at
  // fault.
  EXPECT_EQ(outcome.error().push_parse_error().code, "Vec<(u8]>");
  EXPECT_FALSE(fill_ran);
  EXPECT_TRUE(f.is_empty());

  f = only_function(
      [&](ImplFor& impl) {
        return impl.open_fn("f").body([](StreamBuilder& b) -> Result<Unit> {
          // Writes a token before failing, to show that a partly filled body is dropped along with
          // its builder.
          WEXEL_TRY(b.push_parsed("1"));
          return unexpected(Error::custom("fill failed", wexel::nullopt));
        });
      },
      &outcome);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "fill failed");
  EXPECT_TRUE(f.is_empty());

  // A builder dropped without `body` adds nothing either.
  f = only_function([](ImplFor& impl) -> Result<Unit> {
    // The setters store into a temporary that dies at the end of this statement, without having
    // touched the impl block.
    impl.open_fn("f").with_arg("a", "u8");
    return Unit{};
  });
  EXPECT_TRUE(f.is_empty());
}

}  // namespace
}  // namespace wexel
