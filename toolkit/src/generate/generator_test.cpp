/*
 * Checks that descriptions of impl blocks turn into the expected tokens, and when the generator
 * reports an error, warns or stays silent. The usual path builds a generator from hand-made names
 * and parameters, opens a block, lets it be released, and compares the result of finish() with
 * source text. The inner scopes around a block matter: one still open when finish() runs would be
 * missing from the result. Tests about the warning capture stderr around the generator's
 * destruction.
 */
#include "toolkit/src/generate/generator.h"

#include <gtest/gtest.h>

#include "base/abort.h"
#include "tests/cpp/token_compare.h"
#include "toolkit/src/generate/fn_builder.h"
#include "toolkit/src/generate/impl_for.h"

namespace wexel {
namespace {

// Each text as a template of its own.
wexel::Vec<wexel::LocatedText> as_located(const wexel::Vec<wexel::String>& texts) {
  wexel::Vec<wexel::LocatedText> out;
  for (const wexel::String& t : texts) out.emplace_back(t);
  return out;
}

using testing_support::lex_ok;
using testing_support::tokens_match;

// Compared with the whole captured stderr, so it has to equal the destructor's text exactly,
// newline included.
const char kWarning[] =
    "WARNING: Generator dropped but the stream is not empty. Please call `.finish()` on the generator\n";

Ident id(const char* text) { return Ident(text, Span{7}); }

Generics type_params(std::initializer_list<const char*> names) {
  wexel::Vec<Generic> params;
  for (const char* name : names) params.push_back(Generic::type(id(name), {}, {}));
  return Generics(std::move(params));
}

// Takes the bare predicates; the `where` keyword is added when the clause is written.
GenericConstraints where(const char* text) { return GenericConstraints(lex_ok(text).trees()); }

// The streamed message is evaluated only when the check fails, so error() is not read from a
// successful result. A failed finish gives an empty stream, which lets the calling test go on
// without touching value().
TokenStream finish_ok(Generator& g) {
  Result<TokenStream> out = g.finish();
  EXPECT_TRUE(out.has_value()) << out.error().to_string();
  return out ? std::move(out).value() : TokenStream();
}

// Impl headers for the combinations of type generics, lifetimes, impl and
// trait generics and where-clauses.
TEST(ImplFor, HeaderShapes) {
  struct Case {
    const char* name;
    wexel::Optional<Generics> generics;
    wexel::Optional<GenericConstraints> where;
    wexel::Vec<wexel::String> lifetimes, impl_generics, trait_generics;
    // Tells a lifetime list that was never given from one that was given empty; `lifetimes` is
    // empty in both cases.
    bool set_lifetimes;
    const char* expected;
  };
  wexel::Vec<Case> cases;
  cases.push_back({"plain", wexel::nullopt, wexel::nullopt, {}, {}, {}, false, "impl ::wexel::Encode for Foo {}"});
  cases.push_back({"non-generic with lifetime and context",
                   wexel::nullopt,
                   wexel::nullopt,
                   {"__de"},
                   {"__Context"},
                   {"__Context"},
                   true,
                   "impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Foo {}"});
  // No constraint step runs in this test, so the block has no list of its own and the clause comes
  // straight from the generator.
  cases.push_back({"non-generic keeps its where-clause",
                   wexel::nullopt,
                   where("u8: Copy"),
                   {},
                   {},
                   {},
                   false,
                   "impl ::wexel::Encode for Foo where u8: Copy {}"});
  // The type's own T stands between the lifetime and the extra parameter in the impl's list. The
  // trait's list leaves T out, and Foo carries nothing but T.
  cases.push_back({"generic with extras",
                   type_params({"T"}),
                   wexel::nullopt,
                   {"__de"},
                   {"__Context"},
                   {"__Context"},
                   true,
                   "impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for Foo<T> {}"});
  // The comma that ends the input predicates is kept, hence `where T: Clone, {}`.
  cases.push_back({"generic keeps its where-clause",
                   type_params({"T", "U"}),
                   where("T: Clone,"),
                   {},
                   {},
                   {},
                   false,
                   "impl<T, U> ::wexel::Encode for Foo<T, U> where T: Clone, {}"});
  // A list that is set but empty has to give the same header as one that was never set, without a
  // stray `<>`.
  cases.push_back({"empty lifetime list writes no brackets",
                   wexel::nullopt,
                   wexel::nullopt,
                   {},
                   {},
                   {},
                   true,
                   "impl ::wexel::Encode for Foo {}"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row with lifetimes is written against BorrowDecode, the others against Encode, so the
    // expected text has to name the matching trait.
    bool borrow = !c.lifetimes.empty();
    Generator g(id("Foo"), c.generics, c.where);
    {
      ImplFor impl = g.open_impl(borrow ? "::wexel::BorrowDecode" : "::wexel::Encode");
      if (c.set_lifetimes) impl.with_lifetimes(c.lifetimes);
      impl.with_impl_generics(c.impl_generics);
      if (!c.trait_generics.empty()) impl.with_trait_generics(as_located(c.trait_generics));
    }
    EXPECT_TRUE(tokens_match(finish_ok(g), c.expected));
  }
}

// The name reaches the header as text that is lexed again: the raw prefix `r#` survives, while the
// identifier's span 9 does not.
TEST(ImplFor, TypeNameIsWrittenFromItsTextAtCallSite) {
  Generator g(Ident("r#Foo", Span{9}), wexel::nullopt, wexel::nullopt);
  g.open_impl("::wexel::Encode");
  TokenStream out = finish_ok(g);
  ASSERT_TRUE(tokens_match(out, "impl ::wexel::Encode for r#Foo {}"));
  // Index 8 is the type name: `impl` is 0, the four colons and two names of the trait path are 1
  // to 6, and `for` is 7.
  EXPECT_TRUE(out[8].span().is_call_site());
}

TEST(ImplFor, ConstraintStepRunsOnlyForGenericTypes) {
  {
    Generator g(id("Foo"), wexel::nullopt, where("u8: Copy"));
    bool ran = false;
    {
      ImplFor impl = g.open_impl("X");
      ASSERT_TRUE(impl.modify_generic_constraints([&](const Generics&, GenericConstraints& c) -> Result<Unit> {
        ran = true;
        c.clear();
        return Unit{};
      }));
      // A skipped step makes no copy of the constraints, which is why the type's own clause still
      // appears in the output below.
      EXPECT_FALSE(impl.own_constraints().has_value());
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(tokens_match(finish_ok(g), "impl X for Foo where u8: Copy {}"));
  }
  {
    // A generic type without where-clause gets a bare `where` once the step
    // has run, even when it adds nothing.
    Generator g(id("Foo"), type_params({"T"}), wexel::nullopt);
    {
      ImplFor impl = g.open_impl("X");
      ASSERT_TRUE(
          impl.modify_generic_constraints([](const Generics&, GenericConstraints&) -> Result<Unit> { return Unit{}; }));
    }
    EXPECT_TRUE(tokens_match(finish_ok(g), "impl<T> X for Foo<T> where {}"));
  }
  {
    // The step starts from a copy of the type's own predicates and sees the
    // type's parameters.
    Generator g(id("Foo"), type_params({"T", "U"}), where("T: Clone"));
    {
      ImplFor impl = g.open_impl("X");
      ASSERT_TRUE(impl.modify_generic_constraints([](const Generics& generics, GenericConstraints& c) -> Result<Unit> {
        // Visits T, then U, so `T: X` and `U: X` land in that order behind the copied `T: Clone`.
        // That predicate has no trailing comma, yet one is expected before the first addition.
        for (const Generic* p : generics.iter_generics()) WEXEL_TRY(c.push_constraint(*p, "X"));
        return Unit{};
      }));
    }
    EXPECT_TRUE(tokens_match(finish_ok(g), "impl<T, U> X for Foo<T, U> where T: Clone, T: X, U: X {}"));
    // The type's own where-clause is not touched.
    ASSERT_TRUE(g.generic_constraints().has_value());
    // The count is in tokens, not predicates: `T`, `:` and `Clone`. It would be larger if the step
    // had worked on the generator's list instead of the block's copy.
    EXPECT_EQ(g.generic_constraints()->constraints().size(), 3u);
  }
}

// The step of modify_constraints runs for every type; one without a
// parameter list sees none, and writes a where-clause only when predicates
// are left in it.
TEST(ImplFor, ConstraintStepForAnyType) {
  struct Case {
    Optional<Generics> generics;
    Optional<GenericConstraints> own;
    const char* added;  // predicates the step adds; null: it clears the list
    const char* expected;
  };
  Case cases[] = {
      {wexel::nullopt, where("u8: Copy"), "u16: Copy", "impl X for Foo where u8: Copy, u16: Copy {}"},
      {wexel::nullopt, where("u8: Copy"), nullptr, "impl X for Foo {}"},
      {wexel::nullopt, wexel::nullopt, "", "impl X for Foo {}"},
      {wexel::nullopt, wexel::nullopt, "'__de: 'static", "impl X for Foo where '__de: 'static {}"},
      {type_params({"T"}), wexel::nullopt, "", "impl<T> X for Foo<T> where {}"},
      {type_params({"T"}), where("T: Clone"), "T: X", "impl<T> X for Foo<T> where T: Clone, T: X {}"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Taken before the next line moves the row's parameter list into the generator.
    const bool generic = c.generics.has_value();
    Generator g(id("Foo"), std::move(c.generics), std::move(c.own));
    {
      ImplFor impl = g.open_impl("X");
      bool ran = false;
      ASSERT_TRUE(
          impl.modify_constraints([&](const Generics* generics, GenericConstraints& constraints) -> Result<Unit> {
            ran = true;
            EXPECT_EQ(generics != nullptr, generic);
            // Empty text runs the step without changing the list. Two rows rely on this to show
            // the difference: without a parameter list no clause is written, while with T a bare
            // `where` remains.
            if (!c.added) constraints.clear();
            else if (*c.added) WEXEL_TRY(constraints.push_parsed_constraint(c.added));
            return Unit{};
          }));
      EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(tokens_match(finish_ok(g), c.expected));
  }
}

// A step edits the block's list in place and nothing is rolled back, so the `T: A` pushed before
// the failure is still written. The function is added before the step runs, yet it lands after the
// where-clause because functions are held until the release.
TEST(ImplFor, FailingStepStillWritesTheBlockAndTheGeneratorWarns) {
  ::testing::internal::CaptureStderr();
  {
    Generator g(id("Foo"), type_params({"T"}), wexel::nullopt);
    ImplFor impl = g.open_impl("X");
    ASSERT_TRUE(impl.open_fn("f").body([](StreamBuilder&) -> Result<Unit> { return Unit{}; }));
    Result<Unit> r = impl.modify_generic_constraints([](const Generics&, GenericConstraints& c) -> Result<Unit> {
      WEXEL_TRY(c.push_parsed_constraint("T: A"));
      return unexpected(Error::custom("step failed", wexel::nullopt));
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "step failed");
    // Released by hand so that the stream can be read while the description is still in scope. Its
    // destructor then has nothing left to do.
    impl.release();
    EXPECT_TRUE(tokens_match(g.stream(), "impl<T> X for Foo<T> where T: A { fn f() {} }"));
  }
  // The generator held tokens and finish() was not called on it, so its destructor has printed the
  // warning.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kWarning);
}

// Functions keep the order in which their bodies were given, and blocks the order in which they
// were released.
TEST(ImplFor, BlocksAppearInReleaseOrderWithTheirFunctions) {
  Generator g(id("Foo"), wexel::nullopt, wexel::nullopt);
  {
    ImplFor first = g.open_impl("A");
    ASSERT_TRUE(first.open_fn("one").body([](StreamBuilder& b) { return b.push_parsed("1"); }));
    ASSERT_TRUE(first.open_fn("two").body([](StreamBuilder& b) { return b.push_parsed("2"); }));
  }
  g.open_impl("B");  // released at once: an impl without functions
  EXPECT_TRUE(tokens_match(finish_ok(g), "impl A for Foo { fn one() { 1 } fn two() { 2 } } impl B for Foo {}"));
}

// The move marks `a` as released, and the first release() does the same to `b`. The second call
// and both destructors therefore return early, leaving one block in the stream.
TEST(ImplFor, ExplicitReleaseWritesOnceAndMovedFromWritesNothing) {
  Generator g(id("Foo"), wexel::nullopt, wexel::nullopt);
  {
    ImplFor a = g.open_impl("A");
    ImplFor b = std::move(a);
    b.release();
    b.release();
  }
  EXPECT_TRUE(tokens_match(finish_ok(g), "impl A for Foo {}"));
}

TEST(ImplFor, UnlexableTextLeavesTheBlockOutAndFinishReportsIt) {
  struct Case {
    const char* trait;
    wexel::Vec<wexel::String> trait_generics;
    const char* bad_code;
  };
  // The first row fails on the trait name. The second fails on the second generic, after `X<ok,`
  // has already been built, and shows that such a partial block does not reach the generator
  // either.
  for (const Case& c : {Case{"a ] b", {}, "a ] b"}, Case{"X", {"ok", "(("}, "(("}}) {
    SCOPED_TRACE(c.bad_code);
    ::testing::internal::CaptureStderr();
    {
      Generator g(id("Foo"), wexel::nullopt, wexel::nullopt);
      // The temporary description is released at the end of this statement, so the error is
      // recorded before the next check.
      g.open_impl(c.trait).with_trait_generics(as_located(c.trait_generics));
      EXPECT_TRUE(g.stream().is_empty());
      // This block is written without trouble, but finish() still returns the earlier error
      // instead of the stream.
      g.open_impl("Later");
      Result<TokenStream> out = g.finish();
      ASSERT_FALSE(out);
      EXPECT_EQ(out.error().kind(), ErrorKind::PushParse);
      EXPECT_EQ(out.error().push_parse_error().code, c.bad_code);
      EXPECT_FALSE(out.error().span().has_value());
    }
    // A finish() that returns an error still counts as finishing, so the generator's destructor
    // prints nothing even though a block had been collected.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// Silent cases come first: finished while empty, never used, and finished with a block. The last
// part leaves a block behind and expects the warning.
TEST(Generator, ReleaseCheck) {
  ::testing::internal::CaptureStderr();
  {
    Generator g(id("Foo"), wexel::nullopt, wexel::nullopt);
    EXPECT_TRUE(finish_ok(g).is_empty());
  }
  { Generator never_used(id("Foo"), wexel::nullopt, wexel::nullopt); }
  {
    Generator finished(id("Foo"), wexel::nullopt, wexel::nullopt);
    finished.open_impl("A");
    EXPECT_FALSE(finish_ok(finished).is_empty());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  {
    Generator g(id("Foo"), wexel::nullopt, wexel::nullopt);
    g.open_impl("A");
    // Both generators are destroyed at the end of this scope, and the captured text must hold the
    // warning once, not twice.
    Generator moved = std::move(g);  // only the new owner checks
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kWarning);
}

// Each object here is created with no exception in flight and destroyed by unwinding with one, so
// its destructor compares 1 with 0 and gives up. The first part covers the block, which must not
// write itself into `outer`; the second covers the generator, which must not warn.
TEST(Generator, AbortPassingThroughWritesNothingAndWarnsNot) {
  ::testing::internal::CaptureStderr();
  Generator outer(id("Foo"), wexel::nullopt, wexel::nullopt);
  try {
    ImplFor impl = outer.open_impl("A");
    internal_abort("boom");
  } catch (const InternalAbort&) {}
  EXPECT_TRUE(outer.stream().is_empty());
  try {
    Generator inner(id("Foo"), wexel::nullopt, wexel::nullopt);
    inner.open_impl("A");
    // With an empty stream the generator would be silent anyway, and the check on stderr would
    // prove nothing.
    ASSERT_FALSE(inner.stream().is_empty());
    internal_abort("boom");
  } catch (const InternalAbort&) {}
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The name is handed out as the identifier itself, so span 42 is kept here, unlike in an impl
// header, where the name passes through text.
TEST(Generator, TargetNameKeepsItsSpan) {
  Generator g(Ident("Foo", Span{42}), type_params({"T"}), where("T: Clone"));
  EXPECT_EQ(g.target_name().to_string(), "Foo");
  EXPECT_EQ(g.target_name().span(), Span{42});
  ASSERT_TRUE(g.generics().has_value());
  EXPECT_EQ(g.generics()->params().size(), 1u);
  ASSERT_TRUE(g.generic_constraints().has_value());
}

}  // namespace
}  // namespace wexel
