#include "src/attribute.h"

#include <cstdint>
#include <utility>

#include "tokens/unicode.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"
#include "toolkit/src/parse/utils.h"

namespace wexel {

namespace {

constexpr Str kItemError = "Expected `key` or `key = \"val\"`";
constexpr Str kCommaError = "Expected `,`";
constexpr Str kUnknownKey = "Unknown field attribute";
constexpr Str kNotString = "Should be a literal str";

// Where a key belongs.
enum class Level : uint8_t { Container, Variant, Field };

// How a key is written: bare, with a string, or with an integer.
enum class ValueKind : uint8_t { Flag, Text, Index };

struct KeySpec {
  Str name;
  Level level;
  ValueKind kind;
  // The value's placeholder in the error for a missing value.
  Str placeholder;
};

// Every key of the attribute language. The first kHistoricalKeys keep their
// historical handling on the type and on fields, where any form or level
// they do not take is an unknown key; every other key, and every key on a
// variant, is read through `known_key`.
constexpr size_t kHistoricalKeys = 7;
constexpr KeySpec kKeys[] = {
    {"crate", Level::Container, ValueKind::Text, "\"path\""},
    {"bounds", Level::Container, ValueKind::Text, "\"T: Trait\""},
    {"decode_bounds", Level::Container, ValueKind::Text, "\"T: Trait\""},
    {"decode_context", Level::Container, ValueKind::Text, "\"Type\""},
    {"encode_bounds", Level::Container, ValueKind::Text, "\"T: Trait\""},
    {"borrow_decode_bounds", Level::Container, ValueKind::Text, "\"T: Trait\""},
    {"with_serde", Level::Field, ValueKind::Flag, ""},
    {"from", Level::Container, ValueKind::Text, "\"Type\""},
    {"try_from", Level::Container, ValueKind::Text, "\"Type\""},
    {"into", Level::Container, ValueKind::Text, "\"Type\""},
    {"index", Level::Variant, ValueKind::Index, "N"},
    {"skip", Level::Field, ValueKind::Flag, ""},
    {"default", Level::Field, ValueKind::Text, "\"path\""},
    {"with", Level::Field, ValueKind::Text, "\"path\""},
    {"encode_with", Level::Field, ValueKind::Text, "\"path\""},
    {"decode_with", Level::Field, ValueKind::Text, "\"path\""},
    {"borrow_decode_with", Level::Field, ValueKind::Text, "\"path\""},
};

// Pairs of keys that exclude each other in one attribute: the later one is
// reported.
constexpr std::pair<Str, Str> kExclusive[] = {
    {"skip", "with_serde"},
    {"skip", "with"},
    {"skip", "encode_with"},
    {"skip", "decode_with"},
    {"skip", "borrow_decode_with"},
    {"with_serde", "with"},
    {"with_serde", "encode_with"},
    {"with_serde", "decode_with"},
    {"with_serde", "borrow_decode_with"},
    {"from", "try_from"},
};

Str level_name(Level level) {
  switch (level) {
    case Level::Container: return "the type";
    case Level::Variant: return "a variant";
    case Level::Field: return "a field";
  }
  return "the type";
}

// The keys read so far from one attribute, in source order.
using SeenKeys = Vec<Ident>;

Span key_span(const SeenKeys& seen, Str name) {
  for (const Ident& key : seen) {
    if (key.to_string() == name) return key.span();
  }
  return Span::call_site();
}

// Fails at `key` when an earlier key of the attribute excludes it.
Result<Unit> check_compatible(const Ident& key, const SeenKeys& seen) {
  const Str name = key.to_string();
  for (const Ident& earlier : seen) {
    const Str other = earlier.to_string();
    for (const auto& [a, b] : kExclusive) {
      if ((a == name && b == other) || (b == name && a == other)) {
        return unexpected(
            Error::custom_at(fill_template("`{}` cannot be combined with `{}`", {name, other}), key.span()));
      }
    }
  }
  return Unit{};
}

// The spec of an item's key on `level`, after checking that it belongs
// there, is written in its form, is not given twice and is compatible with
// the keys before it; it is then added to `seen`.
Result<const KeySpec*> known_key(const ParsedAttribute& item, Level level, SeenKeys& seen) {
  const Str name = item.key.to_string();
  const KeySpec* spec = nullptr;
  for (const KeySpec& candidate : kKeys) {
    if (candidate.name == name) spec = &candidate;
  }
  if (!spec) return unexpected(Error::custom_at(kUnknownKey, item.key.span()));
  if (spec->level != level) {
    return unexpected(Error::custom_at(
        fill_template("`{}` belongs on {}, not on {}", {name, level_name(spec->level), level_name(level)}),
        item.key.span()));
  }
  const bool flag = item.kind == ParsedAttribute::Kind::Flag;
  if (spec->kind == ValueKind::Flag && !flag) {
    return unexpected(Error::custom_at(fill_template("`{}` takes no value", {name}), item.value->span()));
  }
  if (spec->kind != ValueKind::Flag && flag) {
    return unexpected(Error::custom_at(
        fill_template("Expected `{} = {}`", {name, spec->placeholder}), item.key.span()));
  }
  for (const Ident& earlier : seen) {
    if (earlier.to_string() == name) {
      return unexpected(Error::custom_at(fill_template("`{}` is given twice", {name}), item.key.span()));
    }
  }
  WEXEL_TRY(check_compatible(item.key, seen));
  seen.push_back(item.key);
  return spec;
}

bool is_historical(const Ident& key) {
  for (size_t i = 0; i < kHistoricalKeys; ++i) {
    if (key.to_string() == kKeys[i].name) return true;
  }
  return false;
}

Result<TextSetting> text_value(const ParsedAttribute& item) {
  WEXEL_TRY_ASSIGN(String text, literal_str_value(*item.value));
  return TextSetting{std::move(text), *item.value};
}

// An integer literal without suffix or with `u32`, in any base, with
// underscores, whose value fits a u32.
Result<IndexSetting> index_value(const ParsedAttribute& item) {
  const Literal& literal = *item.value;
  auto not_u32 = [&] { return unexpected(Error::custom_at("Should be a literal u32", literal.span())); };
  Str text = literal.to_string();
  if (text.size() > 3 && text.substr(text.size() - 3) == "u32") text.remove_suffix(3);
  uint32_t base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
    base = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : 2;
    text.remove_prefix(2);
  }
  uint64_t value = 0;
  bool any_digit = false;
  for (char c : text) {
    if (c == '_') continue;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return not_u32();
    if (digit >= base) return not_u32();
    value = value * base + digit;
    if (value > UINT32_MAX) return not_u32();
    any_digit = true;
  }
  if (!any_digit) return not_u32();
  return IndexSetting{static_cast<uint32_t>(value), literal};
}

// An added container key (`from`, `try_from`, `into`), or an error for any
// other key.
Result<Unit> read_container_key(const ParsedAttribute& item, ContainerAttributes& settings, SeenKeys& seen) {
  if (is_historical(item.key)) return unexpected(Error::custom_at(kUnknownKey, item.key.span()));
  WEXEL_TRY_ASSIGN(const KeySpec* spec, known_key(item, Level::Container, seen));
  WEXEL_TRY_ASSIGN(TextSetting value, text_value(item));
  Optional<TextSetting>& slot = spec->name == "from" ? settings.from
                                     : spec->name == "try_from" ? settings.try_from
                                                                : settings.into;
  slot = std::move(value);
  return Unit{};
}

// An added field key, or an error for any other key.
Result<Unit> read_field_key(const ParsedAttribute& item, FieldAttributes& settings, SeenKeys& seen) {
  if (is_historical(item.key)) return unexpected(Error::custom_at(kUnknownKey, item.key.span()));
  WEXEL_TRY_ASSIGN(const KeySpec* spec, known_key(item, Level::Field, seen));
  if (spec->name == "skip") {
    settings.skip = true;
    return Unit{};
  }
  WEXEL_TRY_ASSIGN(TextSetting value, text_value(item));
  Optional<TextSetting>& slot = spec->name == "default"       ? settings.default_fn
                                     : spec->name == "with"        ? settings.with
                                     : spec->name == "encode_with" ? settings.encode_with
                                     : spec->name == "decode_with" ? settings.decode_with
                                                                   : settings.borrow_decode_with;
  slot = std::move(value);
  return Unit{};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the contents of an ordinary string literal, or nothing when
// an escape is malformed (which a lexed literal never has).
Optional<String> unescape(Str body) {
  String out;
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    char c = body[i++];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (i == body.size()) return nullopt;
    char e = body[i++];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '0': out.push_back('\0'); break;
      case '\\': case '\'': case '"': out.push_back(e); break;
      case '\n':
        // A line continuation: the line break and the whitespace after it
        // are not part of the value.
        while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r')) ++i;
        break;
      case 'x': {
        int hi = i + 1 < body.size() ? hex_digit(body[i]) : -1;
        int lo = i + 1 < body.size() ? hex_digit(body[i + 1]) : -1;
        if (hi < 0 || lo < 0 || hi > 7) return nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      case 'u': {
        if (i == body.size() || body[i] != '{') return nullopt;
        size_t close = body.find('}', i);
        if (close == Str::npos) return nullopt;
        uint32_t value = 0;
        unsigned digits = 0;
        for (size_t j = i + 1; j < close; ++j) {
          if (body[j] == '_') continue;
          int d = hex_digit(body[j]);
          if (d < 0 || ++digits > 6) return nullopt;
          value = value * 16 + static_cast<uint32_t>(d);
        }
        if (digits == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return nullopt;
        append_utf8(out, value);
        i = close + 1;
        break;
      }
      default:
        return nullopt;
    }
  }
  return out;
}

}  // namespace

Result<String> literal_str_value(const Literal& literal) {
  Str source = literal.to_string();
  auto not_string = [&] { return unexpected(Error::custom_at(kNotString, literal.span())); };
  if (!source.empty() && source[0] == 'r') {
    // r, then as many # as close it, then the quoted contents.
    size_t hashes = 1;
    while (hashes < source.size() && source[hashes] == '#') ++hashes;
    hashes -= 1;
    const size_t fence = 2 + hashes;  // r, the hashes and the quote
    if (source.size() < 2 * fence - 1 || source[1 + hashes] != '"' || source[source.size() - 1 - hashes] != '"') {
      return not_string();
    }
    for (size_t k = source.size() - hashes; k < source.size(); ++k) {
      if (source[k] != '#') return not_string();
    }
    return String(source.substr(fence, source.size() - fence - 1 - hashes));
  }
  if (source.size() < 2 || source.front() != '"' || source.back() != '"') return not_string();
  Optional<String> value = unescape(source.substr(1, source.size() - 2));
  if (!value) return not_string();
  return std::move(*value);
}

Result<Optional<Vec<ParsedAttribute>>> parse_tagged_attribute(const Group& group, Str tag) {
  // A declarative macro hands a `meta` fragment over inside an invisible
  // group: #[$meta] then holds that one group.
  const TokenStream* content = &group.stream();
  if (content->size() == 1) {
    if (const TokenStream* inner = none_group_stream((*content)[0])) content = inner;
  }
  const Vec<TokenTree>& outer = content->trees();
  if (outer.size() < 2 || !outer[0].is_ident(tag) || !outer[1].is_group()) {
    return Optional<Vec<ParsedAttribute>>();
  }
  const Vec<TokenTree>& items = outer[1].as_group().stream().trees();
  Vec<ParsedAttribute> list;
  size_t i = 0;
  while (i < items.size()) {
    const TokenTree& key = items[i++];
    if (!key.is_ident()) return unexpected(Error::custom_at(kItemError, key.span()));
    if (i == items.size()) {
      list.push_back(ParsedAttribute::flag(key.as_ident()));
      break;
    }
    const TokenTree& next = items[i];
    if (next.is_punct(',')) {
      ++i;
      list.push_back(ParsedAttribute::flag(key.as_ident()));
    } else if (next.is_punct('=')) {
      ++i;
      // A value must be a literal; anything else (a path, a group, nothing)
      // is rejected at the value, or at the `=` when the list ends there.
      if (i == items.size()) return unexpected(Error::custom_at(kItemError, next.span()));
      const TokenTree& written = items[i++];
      // A `literal` fragment of a declarative macro arrives wrapped in an
      // invisible group.
      const TokenTree* sole = sole_tree_in_none_group(written);
      const TokenTree& value = sole ? *sole : written;
      if (!value.is_literal()) return unexpected(Error::custom_at(kItemError, written.span()));
      list.push_back(ParsedAttribute::key_value(key.as_ident(), value.as_literal()));
      if (i < items.size()) {
        const TokenTree& after = items[i++];
        if (!after.is_punct(',')) return unexpected(Error::custom_at_opt_token(kCommaError, after));
      }
    } else {
      return unexpected(Error::custom_at(kItemError, key.span()));
    }
  }
  return Optional<Vec<ParsedAttribute>>(std::move(list));
}

Result<Optional<ContainerAttributes>> ContainerAttributes::parse(const Group& group) {
  WEXEL_TRY_ASSIGN(Optional<Vec<ParsedAttribute>> items, parse_tagged_attribute(group, "wexel"));
  if (!items) return Optional<ContainerAttributes>();
  ContainerAttributes settings;
  SeenKeys seen;
  for (ParsedAttribute& item : *items) {
    if (item.kind == ParsedAttribute::Kind::Flag) {
      WEXEL_TRY(read_container_key(item, settings, seen));
      continue;
    }
    const String& key = item.key.to_string();
    Optional<TextSetting>* slot = nullptr;
    bool is_crate = false;
    if (key == "crate") is_crate = true;
    else if (key == "bounds") slot = &settings.bounds;
    else if (key == "decode_bounds") slot = &settings.decode_bounds;
    else if (key == "decode_context") slot = &settings.decode_context;
    else if (key == "encode_bounds") slot = &settings.encode_bounds;
    else if (key == "borrow_decode_bounds") slot = &settings.borrow_decode_bounds;
    else {
      WEXEL_TRY(read_container_key(item, settings, seen));
      continue;
    }

    const Literal& literal = *item.value;
    WEXEL_TRY_ASSIGN(String text, literal_str_value(literal));
    if (is_crate) {
      settings.crate_ = std::move(text);
      settings.crate_span = literal.span();
    } else {
      *slot = TextSetting{std::move(text), literal};
    }
  }
  return Optional<ContainerAttributes>(std::move(settings));
}

Result<Optional<FieldAttributes>> FieldAttributes::parse(const Group& group) {
  WEXEL_TRY_ASSIGN(Optional<Vec<ParsedAttribute>> items, parse_tagged_attribute(group, "wexel"));
  if (!items) return Optional<FieldAttributes>();
  FieldAttributes settings;
  SeenKeys seen;
  for (const ParsedAttribute& item : *items) {
    if (item.kind == ParsedAttribute::Kind::Flag && item.key.to_string() == "with_serde") {
      // Repeating the flag is harmless; combining it with a key that
      // replaces the field's encoding is not.
      WEXEL_TRY(check_compatible(item.key, seen));
      seen.push_back(item.key);
      settings.with_serde = true;
      continue;
    }
    WEXEL_TRY(read_field_key(item, settings, seen));
  }
  if (settings.default_fn && !settings.skip) {
    return unexpected(Error::custom_at("`default` requires `skip`", key_span(seen, "default")));
  }
  return Optional<FieldAttributes>(std::move(settings));
}

namespace {

Optional<TextSetting> in_module(const Optional<TextSetting>& module, Str function) {
  if (!module) return nullopt;
  return TextSetting{module->text + "::" + String(function), module->literal};
}

}  // namespace

Optional<TextSetting> FieldAttributes::encode_function() const {
  return encode_with ? encode_with : in_module(with, "encode");
}

Optional<TextSetting> FieldAttributes::decode_function(bool borrow) const {
  if (!borrow) return decode_with ? decode_with : in_module(with, "decode");
  if (borrow_decode_with) return borrow_decode_with;
  if (with) return in_module(with, "borrow_decode");
  return decode_with;
}

Result<Optional<VariantAttributes>> VariantAttributes::parse(const Group& group) {
  WEXEL_TRY_ASSIGN(Optional<Vec<ParsedAttribute>> items, parse_tagged_attribute(group, "wexel"));
  if (!items) return Optional<VariantAttributes>();
  VariantAttributes settings;
  SeenKeys seen;
  for (const ParsedAttribute& item : *items) {
    WEXEL_TRY_ASSIGN(const KeySpec* spec, known_key(item, Level::Variant, seen));
    (void)spec;  // `index` is the only variant key.
    WEXEL_TRY_ASSIGN(IndexSetting index, index_value(item));
    settings.index = std::move(index);
  }
  return Optional<VariantAttributes>(std::move(settings));
}

namespace {

// Sets the span of every token of `stream`, at every depth. Lexed setting
// texts nest at most as deep as the lexer allows.
void span_at(TokenStream& stream, Span span) {
  for (TokenTree& tree : stream) {
    tree.set_span(span);
    if (tree.is_group()) span_at(tree.as_group().stream(), span);
  }
}

}  // namespace

Optional<Conversion> conversion_for(const ContainerAttributes& settings, ImplTrait trait) {
  if (trait == ImplTrait::Encode) {
    if (settings.into) return Conversion{&*settings.into, false};
    return nullopt;
  }
  if (settings.from) return Conversion{&*settings.from, false};
  if (settings.try_from) return Conversion{&*settings.try_from, true};
  return nullopt;
}

Result<TokenStream> setting_tokens(const TextSetting& setting) {
  StreamBuilder out;
  Result<Unit> lexed = out.push_parsed(setting.text);
  if (!lexed) {
    Error error = std::move(lexed).error();
    error.set_span(setting.literal.span());
    return unexpected(std::move(error));
  }
  TokenStream tokens = out.take_stream();
  span_at(tokens, setting.literal.span());
  return tokens;
}

}  // namespace wexel
