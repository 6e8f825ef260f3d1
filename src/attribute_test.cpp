/*
 * Checks how `wexel` attributes are read, from bracket tokens up to merged settings and the tokens
 * made from them. Attribute texts are lexed by `bracket` into a bracket group with spans recorded
 * in a `SourceMap`, handed to the parse functions of the three levels, and compared by value or by
 * exact error message. `column_of` turns an error's span back into a column through the same map,
 * so a test has to lex and look up with one map. The tests work upwards: item lists and literals
 * first, then each level's keys, then merging over several attributes, and last the spans of
 * tokens lexed from a setting's text.
 */
#include "src/attribute.h"

#include <gtest/gtest.h>

#include "src/field_code.h"
#include "tests/cpp/token_compare.h"
#include "tokens/lexer.h"

namespace wexel {
namespace {

// Starts with the colon because it is appended to `kItem` at run time; the two together spell the
// same message as `kItemCrate`.
constexpr const char* kCrateHint = ": the value of `crate` must be a string literal, as in `crate = \"path\"`";
// Spelled out in full because the case tables hold plain `const char*` messages, and two such
// constants cannot be joined at compile time. A change to the wording has to be made here, in
// `kItem` and in `kCrateHint` together.
constexpr const char* kItemCrate =
    "Expected `key` or `key = \"val\"`: the value of `crate` must be a string literal, as in `crate = \"path\"`";
// The message for `wexel` without a list, whether bare or followed by `=`.
constexpr const char* kNoList =
    "Expected `#[wexel(...)]`: the settings are written in parentheses after `wexel`, as in "
    "`#[wexel(bounds = \"T: Trait\")]`";

using testing_support::tokens_match;

// Lexes the inside of an attribute's brackets with spans recorded in `map`.
Group bracket(std::string_view inner, SourceMap& map) {
  // A text that does not lex is recorded as a failure and gives an empty group, so the calling
  // test runs on. `ASSERT_TRUE` cannot be used here, since it returns without a value and this
  // function has to return a `Group`.
  auto lexed = lex(inner, map);
  EXPECT_TRUE(lexed.has_value()) << inner;
  return Group(Delimiter::Bracket, lexed ? std::move(lexed).value() : TokenStream());
}

// Only the inside of the brackets is lexed; the `#` is built by hand. Columns therefore count from
// the first character after the bracket, so in `wexel(crate = "b")` the key stands at column 7.
// The location is `Field` even for attributes that a test passes to `container_settings`.
Attribute attribute(std::string_view inner, SourceMap& map) {
  return Attribute{AttributeLocation::Field, Punct('#', Spacing::Alone), bracket(inner, map)};
}

// The 1-based column where an error points, or 0 for none / call site.
uint32_t column_of(const Error& error, const SourceMap& map) {
  // Real columns start at 1, which leaves 0 free to mean that there is no span or that the map
  // does not know it. A lookup in a map other than the one used for lexing would hide a position
  // in the same way.
  if (!error.span()) return 0;
  const SourceLocation* at = map.find(*error.span());
  return at ? at->column : 0;
}

// The bare item error. Messages about a particular key add a colon and a hint after it.
constexpr const char* kItem = "Expected `key` or `key = \"val\"`";

// The lowest layer: it splits the list into items without judging the keys, so unknown names such
// as `a` and `b` are accepted here. The trailing comma adds no fourth item.
TEST(ParseTaggedAttribute, ItemsAndShapes) {
  SourceMap map;
  auto items = parse_tagged_attribute(bracket("wexel(a, b = 1, c = \"x\",)", map), "wexel");
  ASSERT_TRUE(items.has_value());
  ASSERT_TRUE(items->has_value());
  // The first `*` opens the `Result`, the second the `Optional`. The reference points into
  // `items`, which has to stay alive while the list is used.
  const wexel::Vec<ParsedAttribute>& list = **items;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].kind, ParsedAttribute::Kind::Flag);
  EXPECT_EQ(list[0].key.to_string(), "a");
  EXPECT_EQ(list[1].kind, ParsedAttribute::Kind::KeyValue);
  EXPECT_EQ(list[1].value->to_string(), "1");
  EXPECT_EQ(list[2].key.to_string(), "c");
  EXPECT_EQ(list[2].value->to_string(), "\"x\"");
  // An empty error is made at the value's span only so that `column_of` can be used. `wexel(`
  // fills columns 1 to 6, `a, ` 7 to 9, `b = 1, ` 10 to 16 and `c = ` 17 to 20, so the string
  // starts at 21.
  EXPECT_EQ(column_of(Error::custom_at("", list[2].value->span()), map), 21u);

  // Any delimiter is accepted; other shapes and other tags are not ours.
  for (const char* text : {"wexel[a]", "wexel{a}"}) {
    auto r = parse_tagged_attribute(bracket(text, map), "wexel");
    ASSERT_TRUE(r.has_value()) << text;
    EXPECT_TRUE(r->has_value()) << text;
  }
  // These give success holding nothing, not an error, so that attributes of other tools pass
  // through. The tag is compared exactly: another case or the raw form `r#wexel` does not match.
  // Bare `wexel` and `wexel = "x"` are also nothing at this layer; it is
  // `ContainerAttributes::parse` that reports them with `kNoList`.
  for (const char* text : {"wexel", "wexel = \"x\"", "doc = \" hi\"", "repr(u8)", "Wexel(a)", "r#wexel(a)"}) {
    auto r = parse_tagged_attribute(bracket(text, map), "wexel");
    ASSERT_TRUE(r.has_value()) << text;
    EXPECT_FALSE(r->has_value()) << text;
  }
}

// What a declarative macro hands over: `literal` and `meta` fragments
// wrapped in invisible groups.
TEST(ParseTaggedAttribute, MacroFragmentsReadLikeWrittenOut) {
  SourceMap map;
  auto value = lex("\"my::path\"", map);
  ASSERT_TRUE(value.has_value());
  TokenStream list;
  list.push(Ident("crate", Span{}));
  list.push(Punct('=', Spacing::Alone));
  list.push(Group(Delimiter::None, *value));
  TokenStream content;
  content.push(Ident("wexel", Span{}));
  content.push(Group(Delimiter::Parenthesis, list));
  // The literal sits in an invisible group in both rounds. The second round wraps the whole
  // `wexel(...)` in another one, so both levels of unwrapping have to work together.
  for (bool as_meta : {false, true}) {
    TokenStream inside;
    if (as_meta) inside.push(Group(Delimiter::None, content));
    else inside = content;
    auto parsed = ContainerAttributes::parse(Group(Delimiter::Bracket, inside));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_TRUE(parsed->has_value()) << as_meta;
    EXPECT_EQ((*parsed)->crate_, "my::path");
  }
  // An invisible group holding something else is still no literal.
  TokenStream path = testing_support::lex_ok("a::b");
  // Same shape as the accepted list, but the invisible group holds the tokens of `a::b`. Looking
  // through the group must not turn a path into a value, so the error is the one for a path
  // written directly.
  TokenStream bad;
  bad.push(Ident("wexel", Span{}));
  TokenStream bad_list;
  bad_list.push(Ident("crate", Span{}));
  bad_list.push(Punct('=', Spacing::Alone));
  bad_list.push(Group(Delimiter::None, path));
  bad.push(Group(Delimiter::Parenthesis, bad_list));
  auto parsed = ContainerAttributes::parse(Group(Delimiter::Bracket, bad));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().to_string(), std::string(kItem) + kCrateHint);
}

TEST(ContainerAttributes, Values) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* crate_path;
    const char* bounds;
    const char* decode_context;
  };
  // A null pointer means the setting must be absent, which differs from an empty string: `bounds =
  // ""` is a setting that is present with empty text. `crate` has no absent state, since it falls
  // back to `::wexel`.
  const Case cases[] = {
      {"wexel()", "::wexel", nullptr, nullptr},
      {"wexel(crate = \"crate::path\")", "crate::path", nullptr, nullptr},
      {"wexel(decode_context = \"MyCtx\",)", "::wexel", nullptr, "MyCtx"},
      // The value is the string's value: escapes processed, raw strings as
      // written.
      {"wexel(bounds = \"T: A<\\\"x\\\">\")", "::wexel", "T: A<\"x\">", nullptr},
      {"wexel(crate = r\"::wexel\", bounds = r#\"T: A<\"x\">\"#)", "::wexel", "T: A<\"x\">", nullptr},
      {"wexel{crate = \"a\", bounds = \"\"}", "a", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ContainerAttributes::parse(bracket(c.text, map));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_TRUE(parsed->has_value());
    const ContainerAttributes& s = **parsed;
    EXPECT_EQ(s.crate_, c.crate_path);
    EXPECT_EQ(s.bounds.has_value(), c.bounds != nullptr);
    // The `EXPECT_EQ` above does not stop the test when presence differs, so both sides are
    // checked again before either is dereferenced.
    if (c.bounds && s.bounds) {
      EXPECT_EQ(s.bounds->text, c.bounds);
    }
    EXPECT_EQ(s.decode_context.has_value(), c.decode_context != nullptr);
    if (c.decode_context && s.decode_context) {
      EXPECT_EQ(s.decode_context->text, c.decode_context);
    }
  }

  auto all = ContainerAttributes::parse(bracket(
      "wexel(encode_bounds = \"E\", decode_bounds = \"D\", borrow_decode_bounds = \"B\", decode_context = \"C\")",
      map));
  ASSERT_TRUE(all.has_value());
  ASSERT_TRUE(all->has_value());
  const ContainerAttributes& s = **all;
  ASSERT_TRUE(s.encode_bounds && s.decode_bounds && s.borrow_decode_bounds && s.decode_context);
  EXPECT_EQ(s.encode_bounds->text, "E");
  EXPECT_EQ(s.decode_bounds->text, "D");
  EXPECT_EQ(s.borrow_decode_bounds->text, "B");
  EXPECT_EQ(s.decode_context->text, "C");
  // The stored literal keeps its own position: `encode_bounds = "E", ` runs from column 7 to 27,
  // `decode_bounds = ` from 28 to 43, and the string `"D"` starts at 44.
  EXPECT_EQ(column_of(Error::custom_at("", s.decode_bounds->literal.span()), map), 44u);
}

TEST(LiteralStrValue, EscapesContinuationsAndRawStrings) {
  struct Case {
    const char* literal;
    const char* value;  // nullptr: not a string
  };
  const Case cases[] = {
      {"\"T: Clone\"", "T: Clone"},
      {"\"\"", ""},
      {"\"a\\tb\\nc\\rd\\\\e\\'f\\\"g\"", "a\tb\nc\rd\\e'f\"g"},
      {"\"\\x41\\x7f\\u{e9}\\u{1F600}\\u{0_0_41}\"",
       "A\x7f"
       "\xc3\xa9"
       "\xf0\x9f\x98\x80"
       "A"},
      // A line continuation drops the line break and the indentation after it.
      {"\"T: Clone \\\n      + Copy\"", "T: Clone + Copy"},
      {"\"a\\\n\\\n \\tb\"", "a\tb"},
      {"\"é\"", "é"},
      {"r\"\\n\"", "\\n"},
      {"r\"\"", ""},
      {"r#\"say \"hi\"\"#", "say \"hi\""},
      {"r##\"a\"#b\"##", "a\"#b"},
      {"5", nullptr},
      {"'x'", nullptr},
      {"b\"x\"", nullptr},
      {"br\"x\"", nullptr},
      {"c\"x\"", nullptr},
      {"cr#\"x\"#", nullptr},
      {"\"x\"suffix", nullptr},
      {"r\"x\"suffix", nullptr},
      {"r#\"x\"#suffix", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    auto lexed = lex(c.literal);
    ASSERT_TRUE(lexed.has_value());
    // A suffix belongs to the literal's token, so even `"x"suffix` is one token and is refused by
    // `literal_str_value`, not by the token count.
    ASSERT_EQ(lexed->size(), 1u);
    ASSERT_TRUE((*lexed)[0].is_literal());
    Result<wexel::String> value = literal_str_value((*lexed)[0].as_literal());
    if (c.value) {
      ASSERT_TRUE(value.has_value()) << value.error().to_string();
      EXPECT_EQ(*value, c.value);
    } else {
      ASSERT_FALSE(value.has_value()) << *value;
      EXPECT_EQ(value.error().to_string(), "Should be a literal str");
    }
  }
  // Kept out of the table because its values are C strings, which would end at the zero byte. The
  // expected string is built with an explicit length of 3 for the same reason.
  auto nul = lex("\"a\\0b\"");
  ASSERT_TRUE(nul.has_value());
  EXPECT_EQ(literal_str_value((*nul)[0].as_literal()).value(), std::string("a\0b", 3));
}

TEST(ContainerAttributes, Errors) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* message;
    uint32_t column;  // where the error points; 0 for no span
  };
  // The column tells which token is blamed. A wrong value is blamed at the value, an unknown or
  // repeated key at the key, and a missing comma at the token that stands in its place. With
  // nothing after `=`, as in `wexel(crate =)`, the error falls back to the `=` at column 13. In
  // the `decode_context` case there are two positions: `1:3` is the place of `(` inside the text
  // `A<(>`, while column 24 is where the literal starts in the attribute.
  const Case cases[] = {
      {"wexel(bounds = 5)", "Should be a literal str: `bounds` takes a string, as in `bounds = \"T: Trait\"`", 16},
      {"wexel(bounds = br\"T: Clone\")",
       "Should be a literal str: `bounds` takes a string, as in `bounds = \"T: Trait\"`", 16},
      {"wexel(bounds = c\"T\")", "Should be a literal str: `bounds` takes a string, as in `bounds = \"T: Trait\"`", 16},
      {"wexel(crate = b\"x\")", "Should be a literal str: `crate` takes a string, as in `crate = \"path\"`", 15},
      {"wexel(crate = 'x')", "Should be a literal str: `crate` takes a string, as in `crate = \"path\"`", 15},
      {"wexel(crate)", "Unknown field attribute: `crate` takes a value, as in `crate = \"path\"`", 7},
      {"wexel(other = \"x\")", "Unknown field attribute: `other` is not a setting of the type", 7},
      {"wexel(with_serde)", "Unknown field attribute: `with_serde` belongs on a field, not on the type", 7},
      // A near miss names the key meant.
      {"wexel(bound = \"T: Clone\")",
       "Unknown field attribute: `bound` is not a setting of the type; did you mean `bounds`?", 7},
      {"wexel(Crate = \"x\")", "Unknown field attribute: `Crate` is not a setting of the type; did you mean `crate`?",
       7},
      {"wexel(crate = \"a\" bounds = \"b\")", "Expected `,` after the value of `crate`", 19},
      {"wexel(\"crate\")", kItem, 7},
      {"wexel(crate + \"x\")", kItem, 7},
      {"wexel(crate = \"a\", , bounds = \"b\")", kItem, 20},
      // A value that is not a literal is rejected where it stands.
      {"wexel(crate = my::path)", kItemCrate, 15},
      {"wexel(crate = (\"x\"))", kItemCrate, 15},
      {"wexel(crate =)", kItemCrate, 13},
      {"wexel(crate = , bounds = \"b\")", kItemCrate, 15},
      // Empty values, and texts that are no tokens, at their string.
      {"wexel(crate = \"\")", "`crate` is empty: it takes a path, as in `crate = \"path\"`", 15},
      {"wexel(from = \" \")", "`from` is empty: it takes a type, as in `from = \"Type\"`", 14},
      {"wexel(decode_context = \"A<(>\")", "Invalid code in `decode_context`: unclosed delimiter `(` at 1:3", 24},
      // A key given twice, in one attribute.
      {"wexel(bounds = \"T: Clone\", bounds = \"T: Copy\")", "`bounds` is given twice", 28},
      // `#[wexel]` and `#[wexel = ..]` hold no settings.
      {"wexel", kNoList, 1},
      {"wexel = \"x\"", kNoList, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ContainerAttributes::parse(bracket(c.text, map));
    ASSERT_FALSE(parsed.has_value());
    // Lexer failures in a setting's text are of kind `Custom` here too, unlike those returned by
    // `setting_tokens`, which are `PushParse`.
    EXPECT_EQ(parsed.error().kind(), ErrorKind::Custom);
    EXPECT_EQ(parsed.error().to_string(), c.message);
    EXPECT_EQ(column_of(parsed.error(), map), c.column);
  }
  // Pins the length of the message: 18 characters for the words up to and including the space
  // after `or`, with the first `key` in backquotes, and 13 for the second quoted form.
  EXPECT_EQ(std::string_view(kItem).size(), 31u);
}

TEST(FieldAttributes, ValuesAndErrors) {
  SourceMap map;
  struct Case {
    const char* text;
    bool ours;
    bool with_serde;
    const char* error;
  };
  // When `error` is set the other two columns are not compared. `ours` is false only for the `doc`
  // attribute, which must be ignored without an error.
  const Case cases[] = {
      {"wexel(with_serde)", true, true, nullptr},
      {"wexel(with_serde, with_serde,)", true, true, "`with_serde` is given twice"},
      {"wexel()", true, false, nullptr},
      {"doc = \" text\"", false, false, nullptr},
      {"wexel(with_serde = \"yes\")", true, false, "Unknown field attribute: `with_serde` takes no value"},
      {"wexel(crate = \"x\")", true, false, "Unknown field attribute: `crate` belongs on the type, not on a field"},
      {"wexel(skipped)", true, false,
       "Unknown field attribute: `skipped` is not a setting of a field; did you mean `skip`?"},
      {"wexel(with_serde = path)", true, false, "Expected `key` or `key = \"val\"`: `with_serde` takes no value"},
      {"wexel(with = \"\")", true, false, "`with` is empty: it takes a path, as in `with = \"path\"`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = FieldAttributes::parse(bracket(c.text, map));
    if (c.error) {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().to_string(), c.error);
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_EQ(parsed->has_value(), c.ours);
    if (c.ours) {
      EXPECT_EQ((*parsed)->with_serde, c.with_serde);
    }
  }
}

TEST(SettingsLookup, EveryWexelAttributeIsRead) {
  SourceMap map;
  struct Case {
    wexel::Vec<const char*> attributes;
    bool with_serde;
    bool fails;
  };
  // `with_serde` is compared only when the lookup succeeds, so its value in a failing row has no
  // effect. The failing rows put the mistake before and after a good attribute, which shows that
  // reading does not stop at the first `wexel` attribute found.
  const Case cases[] = {
      {{}, false, false},
      {{"doc = \" x\"", "wexel(with_serde)"}, true, false},
      {{"wexel()", "wexel(with_serde)"}, true, false},
      {{"wexel(with_serde)", "wexel(nonsense = 1 2)"}, true, true},
      {{"wexel(nonsense)", "wexel(with_serde)"}, false, true},
      {{"wexel(with_serde)", "wexel(with_serde)"}, false, true},
      {{"wexel", "wexel(with_serde)"}, false, true},
  };
  for (const Case& c : cases) {
    wexel::Vec<Attribute> attrs;
    for (const char* a : c.attributes) attrs.push_back(attribute(a, map));
    auto settings = field_settings(attrs);
    ASSERT_EQ(settings.has_value(), !c.fails);
    if (settings) {
      EXPECT_EQ(settings->with_serde, c.with_serde);
    }
  }

  // Settings spread over two attributes end up in one result, with the unrelated `doc` attribute
  // skipped between them.
  wexel::Vec<Attribute> container{attribute("doc = \" x\"", map), attribute("wexel(crate = \"my::path\")", map),
                                  attribute("wexel(decode_context = \"C\")", map)};
  auto settings = container_settings(container);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->crate_, "my::path");
  ASSERT_TRUE(settings->decode_context.has_value());
  EXPECT_EQ(settings->decode_context->text, "C");

  // Every mistake of the list is reported, each at its token, the first
  // first: a key given again in a later attribute, then an unknown key.
  wexel::Vec<Attribute> mistakes{attribute("wexel(crate = \"a\", bogus)", map), attribute("wexel(crate = \"b\")", map),
                                 attribute("wexel(decode_context = 5)", map)};
  auto failed = container_settings(mistakes);
  ASSERT_FALSE(failed.has_value());
  // The error itself is the first mistake, and `combined()` holds only those after it. Three
  // mistakes therefore give a size of 2, with the repeated `crate` at index 0 and the wrong
  // `decode_context` value at index 1.
  EXPECT_EQ(failed.error().to_string(), "Unknown field attribute: `bogus` is not a setting of the type");
  ASSERT_EQ(failed.error().combined().size(), 2u);
  EXPECT_EQ(failed.error().combined()[0].to_string(), "`crate` is given twice");
  // Column 7 is counted in the second attribute's own text, which shows that the blame falls on
  // the repeated key and not on the first `crate`.
  EXPECT_EQ(column_of(failed.error().combined()[0], map), 7u);
  EXPECT_EQ(failed.error().combined()[1].to_string(),
            "Should be a literal str: `decode_context` takes a string, as in `decode_context = \"Type\"`");
  // An empty list is no error: it gives the defaults, with `::wexel` as the path and none of the
  // checked settings present.
  auto defaults = container_settings({});
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->crate_, "::wexel");
  EXPECT_FALSE(defaults->bounds || defaults->decode_bounds || defaults->decode_context || defaults->encode_bounds ||
               defaults->borrow_decode_bounds);
}

// The keys that route a field, tag a variant or convert the type: what they
// read, which function each impl calls, and where their errors point.

std::string text_or_dash(const wexel::Optional<TextSetting>& setting) { return setting ? setting->text : "-"; }

TEST(FieldKeys, FunctionOfEachImpl) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* encode;
    const char* decode;
    const char* borrow_decode;
  };
  // Borrow decoding looks at `borrow_decode_with`, then at the module, and only then at the decode
  // function. So `decode_with = "d"` alone gives `d` for both decoding impls, but next to `with =
  // "m"` the borrowing one is `m::borrow_decode`. The fifth row mixes the order of the keys to
  // show that precedence does not depend on it.
  const Case cases[] = {
      {"wexel(with = \"m\")", "m::encode", "m::decode", "m::borrow_decode"},
      {"wexel(encode_with = \"e\", decode_with = \"d\")", "e", "d", "d"},
      {"wexel(decode_with = \"d\", borrow_decode_with = \"b\")", "-", "d", "b"},
      // A single function wins over the module for its impl only.
      {"wexel(with = \"m\", decode_with = \"d\")", "m::encode", "d", "m::borrow_decode"},
      {"wexel(borrow_decode_with = \"b\", with = \"m\", encode_with = \"e\")", "e", "m::decode", "b"},
      {"wexel(with_serde)", "-", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = FieldAttributes::parse(bracket(c.text, map));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_TRUE(parsed->has_value());
    const FieldAttributes& s = **parsed;
    EXPECT_EQ(text_or_dash(s.encode_function()), c.encode);
    EXPECT_EQ(text_or_dash(s.decode_function(false)), c.decode);
    EXPECT_EQ(text_or_dash(s.decode_function(true)), c.borrow_decode);
  }

  // `default` is written before `skip`, so the pair must be judged after the whole list is read
  // and not key by key.
  auto skipped = FieldAttributes::parse(bracket("wexel(default = \"make\", skip)", map));
  ASSERT_TRUE(skipped.has_value()) << skipped.error().to_string();
  EXPECT_TRUE((*skipped)->skip);
  EXPECT_EQ(text_or_dash((*skipped)->default_fn), "make");
  // A module's functions point at the module's literal.
  auto module = FieldAttributes::parse(bracket("wexel(with = \"m\")", map));
  ASSERT_TRUE(module.has_value());
  // The text has become `m::encode`, but the literal is still the `"m"` at column 14, so errors
  // about the derived path lead back to what was written.
  EXPECT_EQ(column_of(Error::custom_at("", (*module)->encode_function()->literal.span()), map), 14u);
}

TEST(VariantKeys, IndexLiterals) {
  SourceMap map;
  struct Case {
    const char* literal;
    // Wider than the setting and signed, so that it can hold the largest u32 as well as the -1
    // marker.
    int64_t value;  // -1: "Should be a literal u32"
  };
  // The limits are tried from both sides: 4294967295 is accepted and 4294967296 is not. Other
  // bases and underscores are understood, so `0x1F` is 16 + 15 = 31. Only the suffix `u32` is
  // allowed; `7u8` fails although 7 would fit.
  const Case cases[] = {
      {"7", 7},
      {"7u32", 7},
      {"0x1F", 31},
      {"0o17", 15},
      {"0b101", 5},
      {"1_000", 1000},
      {"0", 0},
      {"4294967295", 4294967295},
      {"0xFFFF_FFFFu32", 4294967295},
      {"4294967296", -1},
      {"7u8", -1},
      {"7i32", -1},
      {"7usize", -1},
      {"1.0", -1},
      {"\"7\"", -1},
      {"'7'", -1},
      {"1e3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    auto parsed = VariantAttributes::parse(bracket(std::string("wexel(index = ") + c.literal + ")", map));
    if (c.value < 0) {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().to_string(), "Should be a literal u32: `index` takes an integer from 0 to 4294967295");
      EXPECT_EQ(column_of(parsed.error(), map), 15u);
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
    ASSERT_TRUE((*parsed)->index.has_value());
    EXPECT_EQ((*parsed)->index->value, static_cast<uint32_t>(c.value));
  }
  // Two different kinds of empty: `wexel()` gives settings with no index, while a `doc` attribute
  // gives no settings at all.
  auto none = VariantAttributes::parse(bracket("wexel()", map));
  ASSERT_TRUE(none.has_value());
  ASSERT_TRUE(none->has_value());
  EXPECT_FALSE((*none)->index.has_value());
  auto other = VariantAttributes::parse(bracket("doc = \" x\"", map));
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(other->has_value());
}

// Each level refuses the keys of the others; the keys a level has always
// had keep their old message there.
TEST(Keys, LevelErrors) {
  SourceMap map;
  struct Case {
    const char* text;
    const char* container;
    const char* variant;
    const char* field;
  };
  constexpr const char* kOk = nullptr;
  // Each text is read at all three levels; `kOk` marks a level that accepts it. The prefix
  // `Unknown field attribute: ` is part of the expected text for some pairs of key and level only:
  // `with_serde` has it on the type but not on a variant. A row therefore cannot be derived from
  // another one.
  const Case cases[] = {
      {"wexel(skip)", "`skip` belongs on a field, not on the type", "`skip` belongs on a field, not on a variant", kOk},
      {"wexel(index = 1)", "`index` belongs on a variant, not on the type", kOk,
       "`index` belongs on a variant, not on a field"},
      {"wexel(from = \"u8\")", kOk, "`from` belongs on the type, not on a variant",
       "`from` belongs on the type, not on a field"},
      {"wexel(with_serde)", "Unknown field attribute: `with_serde` belongs on a field, not on the type",
       "`with_serde` belongs on a field, not on a variant", kOk},
      {"wexel(crate = \"x\")", kOk, "`crate` belongs on the type, not on a variant",
       "Unknown field attribute: `crate` belongs on the type, not on a field"},
      {"wexel(nothing)", "Unknown field attribute: `nothing` is not a setting of the type",
       "Unknown field attribute: `nothing` is not a setting of a variant",
       "Unknown field attribute: `nothing` is not a setting of a field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto container = ContainerAttributes::parse(bracket(c.text, map));
    auto variant = VariantAttributes::parse(bracket(c.text, map));
    auto field = FieldAttributes::parse(bracket(c.text, map));
    EXPECT_EQ(container ? "ok" : container.error().to_string(), c.container ? c.container : "ok");
    EXPECT_EQ(variant ? "ok" : variant.error().to_string(), c.variant ? c.variant : "ok");
    EXPECT_EQ(field ? "ok" : field.error().to_string(), c.field ? c.field : "ok");
    // A level that accepted the text contributes a null pointer and is skipped. The refusals are
    // about the key, which directly follows `wexel(` in each row, hence column 7 throughout.
    for (const Error* error : {container ? nullptr : &container.error(), variant ? nullptr : &variant.error(),
                               field ? nullptr : &field.error()}) {
      if (error) {
        EXPECT_EQ(column_of(*error, map), 7u);
      }
    }
  }
}

// No key may repeat, whether it is one of the first keys or an added one.
TEST(ContainerKeys, RepetitionAndConversions) {
  SourceMap map;
  // `into` and `from` may be given together, as they serve opposite directions: one for encoding,
  // the other for decoding.
  auto parsed = ContainerAttributes::parse(bracket("wexel(crate = \"a\", into = \"W\", from = \"V\")", map));
  ASSERT_TRUE(parsed.has_value()) << parsed.error().to_string();
  EXPECT_EQ((*parsed)->crate_, "a");
  auto crate_twice = ContainerAttributes::parse(bracket("wexel(crate = \"a\", crate = \"b\")", map));
  ASSERT_FALSE(crate_twice.has_value());
  EXPECT_EQ(crate_twice.error().to_string(), "`crate` is given twice");
  EXPECT_EQ(text_or_dash((*parsed)->into), "W");
  EXPECT_EQ(text_or_dash((*parsed)->from), "V");
  EXPECT_FALSE((*parsed)->try_from.has_value());
  auto twice = ContainerAttributes::parse(bracket("wexel(try_from = \"a\", try_from = \"b\")", map));
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().to_string(), "`try_from` is given twice");
  // `try_from = "a", ` takes columns 7 to 22, so the second key starts at 23.
  EXPECT_EQ(column_of(twice.error(), map), 23u);
}

TEST(SettingTokens, SpannedAtTheLiteral) {
  SourceMap map;
  auto lit = lex("\"x\"", map);
  ASSERT_TRUE(lit.has_value());
  const Literal literal = (*lit)[0].as_literal();
  // The text is unrelated to the literal `"x"` on purpose: the tokens must come from `text` and
  // their spans from `literal`.
  auto tokens = setting_tokens(TextSetting{"a::b(c)", literal});
  ASSERT_TRUE(tokens.has_value());
  EXPECT_TRUE(tokens_match(*tokens, "a::b(c)"));
  EXPECT_EQ((*tokens)[0].span(), literal.span());
  // `::` is lexed as two punctuation tokens, so `a`, `:`, `:`, `b` take indexes 0 to 3 and the
  // parenthesized group is at 4. Looking at `c` inside it shows that spans are replaced within
  // nested groups as well, not just on the outer tokens.
  EXPECT_EQ((*tokens)[4].as_group().stream()[0].span(), literal.span());
  auto bad = setting_tokens(TextSetting{"a(", literal});
  ASSERT_FALSE(bad.has_value());
  // The lexer's own error kind is kept; only its span is moved to the literal.
  EXPECT_EQ(bad.error().kind(), ErrorKind::PushParse);
  ASSERT_TRUE(bad.error().span().has_value());
  EXPECT_EQ(*bad.error().span(), literal.span());
}

}  // namespace
}  // namespace wexel
