#include "src/type_uses.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/cpp/token_compare.h"
#include "tokens/render.h"
#include "toolkit/src/parse/utils.h"

namespace wexel {
namespace {

using testing_support::lex_ok;

Generics generics_of(std::string_view text) {
  TokenCursor cursor(lex_ok(text));
  auto parsed = Generics::try_take(cursor);
  EXPECT_TRUE(parsed.has_value() && parsed->has_value()) << text;
  return parsed && *parsed ? std::move(**parsed) : Generics(Vec<Generic>{});
}

// The names of `names` whose entry in `used` is set, joined by ",".
std::string joined(const Vec<String>& names, const Vec<bool>& used) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!used[i]) continue;
    if (!out.empty()) out += ",";
    out.append(names[i].data(), names[i].size());
  }
  return out;
}

// The distinct associated types as source text, joined by "; ".
std::string associated_text(TypeUses& uses) {
  std::string out;
  for (const TokenStream& path : uses.distinct_associated()) {
    if (!out.empty()) out += "; ";
    const String text = to_source(path);
    out.append(text.data(), text.size());
  }
  return out;
}

// The same text as the analysis renders it, for a readable expectation.
std::string normalized(std::string_view list) {
  std::string out;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find("; ", start);
    if (end == std::string_view::npos) end = list.size();
    if (!out.empty()) out += "; ";
    const String text = to_source(lex_ok(list.substr(start, end - start)));
    out.append(text.data(), text.size());
    start = end + 2;
  }
  return out;
}

struct Case {
  const char* generics;
  // One field type per entry, all read into one TypeUses.
  std::initializer_list<const char*> types;
  // What the fields use: type parameters and lifetime parameters, each
  // joined by ","; 'static; a macro call; the associated types, "; ".
  const char* used_types;
  const char* used_lifetimes = "";
  bool borrows_static = false;
  bool macro_call = false;
  const char* associated = "";
};

TypeUses read(const Case& c, const ItemParams& params) {
  TypeUses uses(params);
  for (const char* type : c.types) add_type_uses(lex_ok(type).trees(), params, uses);
  return uses;
}

TEST(TypeUses, Table) {
  const Case cases[] = {
      // Parameters in encoded positions, directly and as arguments.
      {.generics = "<T, U>", .types = {"T"}, .used_types = "T"},
      {.generics = "<T, U>", .types = {"u8", "U"}, .used_types = "U"},
      {.generics = "<T>", .types = {"Vec<Option<T>>"}, .used_types = "T"},
      {.generics = "<T, U>", .types = {"(T, [U; 4])"}, .used_types = "T,U"},
      {.generics = "<T>", .types = {"::std::collections::HashMap<u8, T>"}, .used_types = "T"},
      {.generics = "<T>", .types = {"Vec::<T>"}, .used_types = "T"},
      {.generics = "<'a, T>", .types = {"&'a T"}, .used_types = "T", .used_lifetimes = "a"},
      {.generics = "<'a, T>", .types = {"&'a mut [T]"}, .used_types = "T", .used_lifetimes = "a"},
      {.generics = "<T>", .types = {"*const T"}, .used_types = "T"},
      {.generics = "<T, U>", .types = {"Box<dyn Fn(T) -> U>"}, .used_types = "T,U"},
      {.generics = "<T, U>", .types = {"fn(T) -> Vec<U>"}, .used_types = "T,U"},
      {.generics = "<T>", .types = {"Box<dyn Iterator<Item = T>>"}, .used_types = "T"},
      {.generics = "<T, const N: usize>", .types = {"[T; N]"}, .used_types = "T"},
      // A name that is not the path's first segment is not the parameter.
      {.generics = "<T>", .types = {"other::T"}, .used_types = ""},
      {.generics = "<T>", .types = {"::T"}, .used_types = ""},
      // The name of an associated item is not a type.
      {.generics = "<Item>", .types = {"Box<dyn Iterator<Item = u8>>"}, .used_types = ""},
      // PhantomData, by its last segment, in any position and nesting.
      {.generics = "<T>", .types = {"PhantomData<T>"}, .used_types = ""},
      {.generics = "<T, U>", .types = {"core::marker::PhantomData<(T, Vec<U>)>"}, .used_types = ""},
      {.generics = "<T, U>", .types = {"(PhantomData<T>, U)"}, .used_types = "U"},
      {.generics = "<T, U>", .types = {"Vec<PhantomData<fn() -> T>>", "Option<U>"}, .used_types = "U"},
      {.generics = "<T>", .types = {"PhantomData::<T>"}, .used_types = ""},
      {.generics = "<T>", .types = {"std::marker::PhantomData<T>", "T"}, .used_types = "T"},
      // Nothing inside PhantomData counts: lifetimes, macros, associated types.
      {.generics = "<'a, T: Tr>", .types = {"PhantomData<(&'a T, &'static str, m!(T), T::A)>"}, .used_types = ""},
      // Associated types, bounded as written, also nested; the parameter
      // itself is not used by them.
      {.generics = "<T: Tr>", .types = {"T::Assoc"}, .used_types = "", .associated = "T::Assoc"},
      {.generics = "<T: Tr>", .types = {"<T as Tr>::Assoc"}, .used_types = "", .associated = "<T as Tr>::Assoc"},
      {.generics = "<T: Tr>", .types = {"<T>::Assoc"}, .used_types = "", .associated = "<T>::Assoc"},
      {.generics = "<T: Tr>",
       .types = {"Option<T::Assoc>", "Vec<<T as Tr>::Assoc>"},
       .used_types = "",
       .associated = "T::Assoc; <T as Tr>::Assoc"},
      {.generics = "<S, T: Tr>", .types = {"S", "T::Assoc"}, .used_types = "S", .associated = "T::Assoc"},
      {.generics = "<T: Tr>", .types = {"T::Assoc<u8>::Inner"}, .used_types = "", .associated = "T::Assoc<u8>::Inner"},
      {.generics = "<T: Tr, U>", .types = {"T::Gat<U>"}, .used_types = "", .associated = "T::Gat<U>"},
      {.generics = "<T, U>",
       .types = {"<Vec<T> as Tr<U>>::Out"},
       .used_types = "",
       .associated = "<Vec<T> as Tr<U>>::Out"},
      {.generics = "<T>", .types = {"<<T as A>::B as C>::D"}, .used_types = "", .associated = "<<T as A>::B as C>::D"},
      {.generics = "<'a, T>",
       .types = {"&'a <T as Tr>::A", "*const <T as Tr>::B", "&mut <T>::C"},
       .used_types = "",
       .used_lifetimes = "a",
       .associated = "<T as Tr>::A; <T as Tr>::B; <T>::C"},
      {.generics = "<T>", .types = {"Box<dyn Fn() -> <T as Tr>::A>"}, .used_types = "", .associated = "<T as Tr>::A"},
      {.generics = "<T>", .types = {"HashMap<T::K, Vec<T::V>>", "T"}, .used_types = "T", .associated = "T::K; T::V"},
      // Each associated type once, by its text.
      {.generics = "<T>",
       .types = {"T::A", "Vec<T::A>", "T::B", "T :: A"},
       .used_types = "",
       .associated = "T::A; T::B"},
      // A qualified path of no parameter is a concrete type.
      {.generics = "<T>", .types = {"<u8 as Tr>::A", "<&'static str as Tr>::B"}, .used_types = ""},
      // Lifetimes: those of the item and 'static, not a binder's own.
      {.generics = "<'a, 'b>", .types = {"&'b str"}, .used_types = "", .used_lifetimes = "b"},
      {.generics = "", .types = {"&'static str"}, .used_types = "", .borrows_static = true},
      {.generics = "<'a>",
       .types = {"(&'a str, Cow<'static, [u8]>)"},
       .used_types = "",
       .used_lifetimes = "a",
       .borrows_static = true},
      {.generics = "<'a>", .types = {"Box<dyn for<'b> Fn(&'b u8) + 'a>"}, .used_types = "", .used_lifetimes = "a"},
      {.generics = "<'a, T>", .types = {"Foo<'a, T>"}, .used_types = "T", .used_lifetimes = "a"},
      // A macro call: the derive cannot see the type it makes.
      {.generics = "<T>", .types = {"T!()"}, .used_types = "", .macro_call = true},
      {.generics = "<T, U>", .types = {"Vec<path::to::m![U]>"}, .used_types = "", .macro_call = true},
      {.generics = "<T>", .types = {"PhantomData<T>", "m!{}"}, .used_types = "", .macro_call = true},
      // Parenthesized types.
      {.generics = "<T>", .types = {"Vec<(T)>", "(PhantomData<T>)"}, .used_types = "T"},
  };
  for (const Case& c : cases) {
    std::string label = std::string(c.generics) + " |";
    for (const char* type : c.types) label += std::string(" ") + type + " |";
    SCOPED_TRACE(label);
    const ItemParams params = c.generics[0] ? ItemParams(generics_of(c.generics)) : ItemParams();
    TypeUses uses = read(c, params);
    EXPECT_EQ(joined(params.types(), uses.types), c.used_types);
    EXPECT_EQ(joined(params.lifetimes(), uses.lifetimes), c.used_lifetimes);
    EXPECT_EQ(uses.borrows_static, c.borrows_static);
    EXPECT_EQ(uses.macro_call, c.macro_call);
    EXPECT_EQ(associated_text(uses), normalized(c.associated));
  }
}

// A macro call counts as a use of every type parameter.
TEST(TypeUses, MacroCallUsesEveryParameter) {
  const ItemParams params(generics_of("<T, U>"));
  TypeUses uses(params);
  add_type_uses(lex_ok("PhantomData<U>").trees(), params, uses);
  EXPECT_FALSE(uses.uses_type(0));
  add_type_uses(lex_ok("T!()").trees(), params, uses);
  EXPECT_TRUE(uses.uses_type(0));
  EXPECT_TRUE(uses.uses_type(1));
}

// A type wrapped in an invisible group, as a declarative macro hands a
// `ty` fragment on, is read like the type itself.
TEST(TypeUses, InvisibleGroups) {
  const ItemParams params(generics_of("<T, U: Tr>"));
  TypeUses uses(params);
  Vec<TokenTree> phantom{TokenTree(Group(Delimiter::None, lex_ok("PhantomData<T>")))};
  add_type_uses(phantom, params, uses);
  EXPECT_FALSE(uses.types[0]);
  TokenStream wrapped = lex_ok("Vec<>");
  Vec<TokenTree> vec_of{wrapped[0], wrapped[1], TokenTree(Group(Delimiter::None, lex_ok("U::A"))), wrapped[2]};
  add_type_uses(vec_of, params, uses);
  EXPECT_FALSE(uses.types[1]);
  ASSERT_EQ(uses.associated.size(), 1u);
  EXPECT_TRUE(testing_support::tokens_match(uses.associated[0], "U::A"));
}

// The associated types keep the input's spans, so that an unmet bound is
// reported at the field; of many, each distinct one is kept once, at its
// first place.
TEST(TypeUses, AssociatedSpansAndRepeats) {
  SourceMap map;
  auto lexed = lex("Option<T::Assoc>", map);
  ASSERT_TRUE(lexed.has_value());
  const ItemParams params(generics_of("<T>"));
  TypeUses uses(params);
  add_type_uses(lexed->trees(), params, uses);
  ASSERT_EQ(uses.associated.size(), 1u);
  const SourceLocation* at = map.find(uses.associated[0][0].span());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->column, 8u);

  TypeUses many(params);
  for (int round = 0; round < 2; ++round) {
    for (int i = 40; i > 0; --i) add_type_uses(lex_ok("T::A" + std::to_string(i)).trees(), params, many);
  }
  const Vec<TokenStream> distinct = many.distinct_associated();
  ASSERT_EQ(distinct.size(), 40u);
  for (int i = 40; i > 0; --i) {
    EXPECT_TRUE(testing_support::tokens_match(distinct[40 - i], "T::A" + std::to_string(i)));
  }
  EXPECT_TRUE(many.associated.empty());
}

// Deep nesting, of groups and of angle brackets, is read without recursion.
TEST(TypeUses, DeepNesting) {
  const ItemParams params(generics_of("<T>"));
  std::string angles, parens;
  for (int i = 0; i < 20000; ++i) angles += "Vec<";
  angles += "PhantomData<T>";
  for (int i = 0; i < 20000; ++i) angles += ">";
  TypeUses uses(params);
  add_type_uses(lex_ok(angles).trees(), params, uses);
  EXPECT_FALSE(uses.types[0]);

  TokenStream inner = lex_ok("T");
  for (int i = 0; i < 20000; ++i) {
    TokenStream outer;
    outer.push(Group(Delimiter::Parenthesis, std::move(inner)));
    inner = std::move(outer);
  }
  add_type_uses(inner.trees(), params, uses);
  EXPECT_TRUE(uses.types[0]);
}

// Broken input (unclosed angle brackets, a path cut short) ends the reading
// without error: the compiler reports the type itself.
TEST(TypeUses, UnclosedInput) {
  struct Broken {
    const char* type;
    bool uses_t;
    size_t associated;
  };
  const Broken cases[] = {
      {"PhantomData<T", false, 0},
      {"<T as Tr", false, 1},
      {"T::", false, 1},
      {"Vec<T", true, 0},
  };
  const ItemParams params(generics_of("<T>"));
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.type);
    TypeUses uses(params);
    add_type_uses(lex_ok(c.type).trees(), params, uses);
    EXPECT_EQ(uses.types[0], c.uses_t);
    EXPECT_EQ(uses.associated.size(), c.associated);
  }
  // A lifetime's quote with nothing after it.
  TypeUses uses(params);
  add_type_uses(Vec<TokenTree>{TokenTree(Punct('&', Spacing::Alone)), TokenTree(Punct('\'', Spacing::Joint))}, params,
                uses);
  EXPECT_FALSE(uses.borrows_static);
}

}  // namespace
}  // namespace wexel
