// The `wexel` attribute settings on arbitrary attribute contents and on
// arbitrary setting texts. The first byte chooses how the rest is read:
//   bits 0-1  0: the rest is an attribute's contents (what stands between
//             `#[` and `]`); 1: the same inside `wexel( .. )`; 2: choices of
//             the input layer; 3: setting texts (below)
//   bits 2-5  how often runs of trees are wrapped in invisible groups
//   bit 6     also run every derive through the C ABI
// Attribute contents are read by parse_tagged_attribute and both settings
// types, whose answers are checked against a model of the attribute
// language, and then used on a container and on fields of definitions that
// are otherwise valid, whose derives must have the properties of
// derive_checks.h and fail exactly with the attribute's error.
// Setting texts: the next byte selects keys of the container settings (bits
// 0-5) and, with bit 7 of the first byte, a definition (bits 6-7); the rest,
// split at NUL bytes, gives the settings' texts (as string literals). Every
// derive then ends as impl blocks or an error at the call site or at a
// setting literal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include "base/optional.h"

#include "fuzz/derive_checks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/input_layer.h"
#include "src/attribute.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/unicode.h"
#include "toolkit/src/parse/utils.h"

using namespace wexel;
using namespace wexel::fuzz;

namespace {

constexpr Str kItemError = "Expected `key` or `key = \"val\"`";
constexpr Str kCommaError = "Expected `,`";
constexpr Str kUnknownKey = "Unknown field attribute";
constexpr Str kNotString = "Should be a literal str";

constexpr Str kContainerKeys[] = {"crate",          "bounds",        "decode_bounds",
                                  "decode_context", "encode_bounds", "borrow_decode_bounds"};

// Keys whose rules (levels, repetition, combinations) the model leaves to
// the unit tests: from the first of them on, it makes no claim.
constexpr Str kRoutingKeys[] = {"from",    "try_from", "into",        "index",       "skip",
                                "default", "with",     "encode_with", "decode_with", "borrow_decode_with"};

bool is_routing_key(const ParsedAttribute& item) {
  for (Str k : kRoutingKeys) {
    if (item.key.to_string() == k) return true;
  }
  return false;
}

// The messages of those keys' errors: they name the key in backquotes.
bool is_routing_message(const String& message) {
  return (!message.empty() && message[0] == '`') || message.rfind("Expected `", 0) == 0 ||
         message == "Should be a literal u32";
}

// Definitions the attribute is put on: otherwise valid, with lifetimes, type
// and const parameters, where-clauses, every field shape and field settings.
constexpr Str kDefinitions[] = {
    "/// A doc.\n#[derive(Clone)]\npub struct Generic<'a, T: Clone, const N: usize> where T: 'a "
    "{ pub a: &'a T, b: [u8; N], #[wexel(with_serde)] c: T }",
    "struct Tuple<T>(T, u8) where T: Copy;",
    "struct Unit;",
    "enum E<'a, T> { A = 1, B(T), C { x: &'a T, #[wexel(with_serde)] y: u8 } }",
    "enum Empty {}",
};

TokenStream lex_fixed(Str text, SourceMap& map) {
  auto lexed = lex(text, map, 1000);
  WEXEL_FUZZ_CHECK(lexed.has_value(), "a fixed text does not lex: " + String(text));
  return std::move(lexed).value();
}

// `#[contents]`
TokenStream attribute_tokens(const TokenStream& contents) {
  TokenStream out;
  out.push(Punct('#', Spacing::Alone));
  out.push(Group(Delimiter::Bracket, contents));
  return out;
}

constexpr size_t kDefinitionCount = sizeof kDefinitions / sizeof kDefinitions[0];

// Definition `which` (of kDefinitions) with the attribute on the container.
TokenStream on_container(const TokenStream& contents, size_t which, SourceMap& map) {
  TokenStream input = attribute_tokens(contents);
  input.extend(lex_fixed(kDefinitions[which % kDefinitionCount], map));
  return input;
}

// A struct (`which` even) or an enum with the attribute on a field that has
// no other `wexel` attribute.
TokenStream on_field(const TokenStream& contents, size_t which, SourceMap& map) {
  if (which % 2 == 0) {
    TokenStream fields = lex_fixed("b: u8,", map);
    fields.extend(attribute_tokens(contents));
    fields.extend(lex_fixed("a: &'a T, #[doc = \"x\"] c: T", map));
    TokenStream input = lex_fixed("struct Fields<'a, T>", map);
    input.push(Group(Delimiter::Brace, std::move(fields)));
    return input;
  }
  TokenStream tuple = attribute_tokens(contents);
  tuple.extend(lex_fixed("u8, T", map));
  TokenStream variants = lex_fixed("A, B", map);
  variants.push(Group(Delimiter::Parenthesis, std::move(tuple)));
  TokenStream input = lex_fixed("enum Variants<T>", map);
  input.push(Group(Delimiter::Brace, std::move(variants)));
  return input;
}

uint32_t largest_span(const TokenStream& input) {
  uint32_t limit = 0;
  for (uint32_t id : span_ids(input)) limit = id > limit ? id : limit;
  return limit;
}

// Whether `got` is the error `want` stands for: at the same span, its
// message starting with `want`'s (the reader adds what helps after the
// first words of a message).
bool same_error(const Error& got, const Error& want) {
  return got.to_string().rfind(want.to_string(), 0) == 0 &&
         got.span().value_or(Span::call_site()) == want.span().value_or(Span::call_site());
}

bool starts_with(const String& text, Str prefix) { return text.rfind(prefix, 0) == 0; }

String show(const Error& e) {
  return "\"" + e.to_string() + "\" at " + to_decimal(e.span().value_or(Span::call_site()).id);
}

void check_attribute_error(const Error& error, uint32_t limit) {
  WEXEL_FUZZ_CHECK(error.kind() == ErrorKind::Custom, "attribute error of another kind: " + show(error));
  const String message = error.to_string();
  WEXEL_FUZZ_CHECK(starts_with(message, kItemError) || starts_with(message, kCommaError) ||
                       starts_with(message, kUnknownKey) || starts_with(message, kNotString) ||
                       starts_with(message, "Invalid code in `") || starts_with(message, "Should be a literal u32") ||
                       is_routing_message(message),
                   "unknown attribute error message: " + message);
  WEXEL_FUZZ_CHECK(error.span() && error.span()->id >= 1 && error.span()->id <= limit,
                   "attribute error not at a token of the attribute: " + show(error));
}

// The container settings the items stand for, or the error they give.
struct ContainerModel {
  wexel::Optional<Error> error;
  ContainerAttributes settings;
  // A routing key was reached before any error.
  bool undecided = false;
};

ContainerModel container_model(const wexel::Vec<ParsedAttribute>& items) {
  ContainerModel model;
  wexel::Vec<String> seen;
  for (const ParsedAttribute& item : items) {
    if (is_routing_key(item)) {
      model.undecided = true;
      return model;
    }
    const String& key = item.key.to_string();
    bool known = false;
    for (Str k : kContainerKeys) known = known || key == k;
    if (item.kind == ParsedAttribute::Kind::Flag || !known) {
      model.error = Error::custom_at(kUnknownKey, item.key.span());
      return model;
    }
    // A key given twice is refused at the second.
    for (const String& earlier : seen) {
      if (earlier == key) {
        model.error = Error::custom_at("`" + key + "` is given twice", item.key.span());
        return model;
      }
    }
    seen.push_back(key);
    // A plain string without escapes stands for its contents; escapes and
    // raw strings are literal_str_value's (unit-tested) business.
    const String& source = item.value->to_string();
    String text;
    if (source.size() >= 2 && source.front() == '"' && source.back() == '"' && source.find('\\') == String::npos) {
      text = source.substr(1, source.size() - 2);
    } else if (Result<String> value = literal_str_value(*item.value)) {
      text = std::move(value).value();
    } else {
      WEXEL_FUZZ_CHECK(source.front() != '"' || source.back() != '"' || source.find('\\') != String::npos,
                       "a plain string refused: " + source);
      model.error = Error::custom_at(kNotString, item.value->span());
      return model;
    }
    // A path or a type must be there and lex; a bound text is the
    // derive's to check.
    if (key == "crate" || key == "decode_context") {
      bool blank = true;
      for (char c : text) blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
      if (blank) {
        model.error = Error::custom_at("`" + key + "` is empty", item.value->span());
        return model;
      }
      if (!lex(text)) {
        model.error = Error::custom_at("Invalid code in `" + key + "`", item.value->span());
        return model;
      }
    }
    if (key == "crate") {
      model.settings.crate_ = text;
      continue;
    }
    TextSetting setting{text, *item.value};
    if (key == "bounds") model.settings.bounds = setting;
    if (key == "decode_bounds") model.settings.decode_bounds = setting;
    if (key == "decode_context") model.settings.decode_context = setting;
    if (key == "encode_bounds") model.settings.encode_bounds = setting;
    if (key == "borrow_decode_bounds") model.settings.borrow_decode_bounds = setting;
  }
  return model;
}

bool same_setting(const wexel::Optional<TextSetting>& a, const wexel::Optional<TextSetting>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->text == b->text && a->literal.to_string() == b->literal.to_string() &&
                a->literal.span() == b->literal.span());
}

void check_container(const Result<wexel::Optional<ContainerAttributes>>& parsed,
                     const wexel::Vec<ParsedAttribute>& items) {
  const ContainerModel model = container_model(items);
  if (model.undecided) return;
  if (model.error) {
    WEXEL_FUZZ_CHECK(!parsed, "container settings accepted; the model expects " + show(*model.error));
    WEXEL_FUZZ_CHECK(same_error(parsed.error(), *model.error),
                     "container error " + show(parsed.error()) + ", the model expects " + show(*model.error));
    return;
  }
  WEXEL_FUZZ_CHECK(parsed.has_value(), "container settings rejected with " + show(parsed.error()));
  WEXEL_FUZZ_CHECK(parsed->has_value(), "container settings absent for a wexel attribute");
  const ContainerAttributes& got = **parsed;
  const ContainerAttributes& want = model.settings;
  WEXEL_FUZZ_CHECK(got.crate_ == want.crate_, "crate is `" + got.crate_ + "`, the model expects `" + want.crate_ + "`");
  WEXEL_FUZZ_CHECK(same_setting(got.bounds, want.bounds), "bounds differ from the model");
  WEXEL_FUZZ_CHECK(same_setting(got.decode_bounds, want.decode_bounds), "decode_bounds differ from the model");
  WEXEL_FUZZ_CHECK(same_setting(got.decode_context, want.decode_context), "decode_context differs from the model");
  WEXEL_FUZZ_CHECK(same_setting(got.encode_bounds, want.encode_bounds), "encode_bounds differ from the model");
  WEXEL_FUZZ_CHECK(same_setting(got.borrow_decode_bounds, want.borrow_decode_bounds),
                   "borrow_decode_bounds differ from the model");
}

void check_field(const Result<wexel::Optional<FieldAttributes>>& parsed, const wexel::Vec<ParsedAttribute>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const ParsedAttribute& item = items[i];
    if (is_routing_key(item)) return;
    const bool flag = item.kind == ParsedAttribute::Kind::Flag && item.key.to_string() == "with_serde";
    if (!flag || i > 0) {
      // Anything but the flag is unknown; the flag again is given twice.
      const Error want = flag ? Error::custom_at("`with_serde` is given twice", item.key.span())
                              : Error::custom_at(kUnknownKey, item.key.span());
      WEXEL_FUZZ_CHECK(!parsed, "field settings accepted; the model expects " + show(want));
      WEXEL_FUZZ_CHECK(same_error(parsed.error(), want),
                       "field error " + show(parsed.error()) + ", the model expects " + show(want));
      return;
    }
  }
  WEXEL_FUZZ_CHECK(parsed.has_value() && parsed->has_value(), "field settings rejected or absent");
  WEXEL_FUZZ_CHECK((*parsed)->with_serde == !items.empty(), "with_serde differs from the model");
}

// Every derive of `input` fails with `expected` when given, else has the
// common properties only.
void check_placed(const TokenStream& input, const wexel::Optional<Error>& expected, bool through_abi) {
  DeriveCheckOptions options;
  options.input_span_limit = largest_span(input);
  options.through_abi = through_abi;
  auto outcomes = check_derives(input, options);
  if (!expected) return;
  for (const DeriveOutcome& outcome : outcomes) {
    WEXEL_FUZZ_CHECK(
        outcome.error && same_error(*outcome.error, *expected),
        "the derive does not fail with the attribute's error " + show(*expected) + ": " + to_source(outcome.output));
  }
}

int attribute_contents(uint8_t mode, ByteReader& in, const uint8_t* data, size_t size) {
  String text;
  switch (mode & 3) {
    case 0: text = String(in.rest()); break;
    case 1: text = "wexel(" + String(in.rest()) + ")"; break;
    default: text = attribute_text(in); break;
  }
  SourceMap map;
  auto lexed = lex(text, map);
  if (!lexed) return -1;
  TokenStream contents = std::move(lexed).value();
  uint32_t next_span = 1;
  for (uint32_t id : span_ids(contents)) next_span = id >= next_span ? id + 1 : next_span;
  wrap_in_invisible_groups(contents, (mode >> 2) & 15, hash_bytes(data, size), next_span);
  const uint32_t limit = next_span - 1;
  // The definitions' own spans come after those of the attribute and its
  // invisible groups.
  while (map.add(SourceLocation{1, 1}).id + 1 < next_span) {}

  Group group(Delimiter::Bracket, contents);
  const auto tagged = must_not_throw("parse_tagged_attribute", [&] { return parse_tagged_attribute(group, "wexel"); });
  const auto container =
      must_not_throw("ContainerAttributes::parse", [&] { return ContainerAttributes::parse(group); });
  const auto field = must_not_throw("FieldAttributes::parse", [&] { return FieldAttributes::parse(group); });

  wexel::Optional<Error> container_error;
  wexel::Optional<Error> field_error;
  if (!tagged) {
    check_attribute_error(tagged.error(), limit);
    WEXEL_FUZZ_CHECK(!container && same_error(container.error(), tagged.error()),
                     "container settings do not fail with the item error");
    WEXEL_FUZZ_CHECK(!field && same_error(field.error(), tagged.error()),
                     "field settings do not fail with the item error");
    container_error = tagged.error();
    field_error = tagged.error();
  } else if (!tagged->has_value()) {
    // `wexel` alone or `wexel = ..` is the helper attribute without a list:
    // an error; any other attribute is not read.
    const TokenStream* inside = &group.stream();
    if (inside->size() == 1) {
      if (const TokenStream* unwrapped = none_group_stream((*inside)[0])) inside = unwrapped;
    }
    if (!inside->is_empty() && (*inside)[0].is_ident("wexel")) {
      WEXEL_FUZZ_CHECK(!container && starts_with(container.error().to_string(), "Expected `#[wexel(...)]`"),
                       "container settings read from `wexel` without a list");
      WEXEL_FUZZ_CHECK(!field && starts_with(field.error().to_string(), "Expected `#[wexel(...)]`"),
                       "field settings read from `wexel` without a list");
      container_error = container.error();
      field_error = field.error();
    } else {
      WEXEL_FUZZ_CHECK(container && !container->has_value(), "container settings read from a non-wexel attribute");
      WEXEL_FUZZ_CHECK(field && !field->has_value(), "field settings read from a non-wexel attribute");
    }
  } else {
    check_container(container, **tagged);
    check_field(field, **tagged);
    if (!container) {
      check_attribute_error(container.error(), limit);
      container_error = container.error();
    }
    if (!field) {
      check_attribute_error(field.error(), limit);
      field_error = field.error();
    }
  }

  // One placement and definition per input, chosen by its bytes, keeps the
  // target fast.
  const bool through_abi = (mode & 64) != 0;
  const size_t which = hash_bytes(data, size) % 1024;
  if (which & 1) check_placed(on_container(contents, which >> 1, map), container_error, through_abi);
  else check_placed(on_field(contents, which >> 1, map), field_error, through_abi);
  return 0;
}

// Replaces what is not UTF-8 (the compiler hands over only UTF-8 texts).
String as_utf8(Str bytes) {
  String out;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    char32_t c;
    unsigned n = decode_utf8(p, end, &c);
    if (n == 0) {
      out.push_back('?');
      ++p;
    } else {
      out.append(p, n);
      p += n;
    }
  }
  return out;
}

String quoted(Str text) {
  String out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

int setting_texts(uint8_t mode, ByteReader& in) {
  const uint8_t keys = in.byte();
  // The definition: bits 6-7 of the key byte and bit 7 of the mode.
  const size_t which = (keys >> 6) | ((mode >> 7) << 2);
  Str rest = in.rest();
  String text = "wexel(";
  for (size_t k = 0; k < 6; ++k) {
    if (!(keys & (1u << k))) continue;
    const size_t nul = rest.find('\0');
    const Str piece = rest.substr(0, nul);
    rest = nul == Str::npos ? Str() : rest.substr(nul + 1);
    text += String(kContainerKeys[k]) + " = " + quoted(as_utf8(piece)) + ", ";
  }
  text += ")";
  SourceMap map;
  auto lexed = lex(text, map);
  WEXEL_FUZZ_CHECK(lexed.has_value(), "a settings attribute does not lex: " + text);
  TokenStream contents = std::move(lexed).value();

  // The setting literals: the only places a settings error may point at
  // besides the call site.
  std::vector<uint32_t> literal_spans;
  for (const TokenTree& t : contents[1].as_group().stream())
    if (t.is_literal()) literal_spans.push_back(t.span().id);

  const TokenStream input = on_container(contents, which, map);
  DeriveCheckOptions options;
  options.input_span_limit = largest_span(input);
  options.through_abi = (mode & 64) != 0;
  for (const DeriveOutcome& outcome : check_derives(input, options)) {
    if (!outcome.error) continue;
    const uint32_t at = outcome.error->span().value_or(Span::call_site()).id;
    bool allowed = at == 0;
    for (uint32_t id : literal_spans) allowed = allowed || at == id;
    WEXEL_FUZZ_CHECK(allowed, "settings error " + show(*outcome.error) + " points elsewhere: " + to_source(input));
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("CARGO_MANIFEST_DIR");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const uint8_t mode = data[0];
  ByteReader in(data + 1, size - 1);
  if ((mode & 3) == 3) return setting_texts(mode, in);
  return attribute_contents(mode, in, data, size);
}
