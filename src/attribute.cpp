#include "src/attribute.h"

#include <cstdint>
#include <utility>

#include "tokens/lexer.h"
#include "tokens/unicode.h"
#include "toolkit/src/parse/utils.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/stream/template_text.h"

namespace wexel {

namespace {

constexpr Str kItemError = "Expected `key` or `key = \"val\"`";
constexpr Str kCommaError = "Expected `,`";
constexpr Str kUnknownKey = "Unknown field attribute";
constexpr Str kNotString = "Should be a literal str";
constexpr Str kNotU32 = "Should be a literal u32";

// How a key is written: bare, with a string, or with an integer.
enum class ValueKind : uint8_t { Flag, Text, Index };

// One key of the attribute language: where it is written, its form, and
// the member of the settings it is stored in (the one that fits its level
// and form).
struct KeySpec {
  Str name;
  SettingLevel level;
  ValueKind kind;
  // The value's placeholder in messages: `name = placeholder`.
  Str placeholder;
  // What the value names, for the error of an empty one; empty when an
  // empty value is allowed (a bound setting without predicates).
  Str names;
  // The keys of the first form of the attribute language: given at a level
  // or in a form they do not take, they are unknown keys (with the reason
  // after that text).
  bool historical;
  Optional<TextSetting> ContainerAttributes::*container_text;
  Optional<TextSetting> FieldAttributes::*field_text;
  bool FieldAttributes::*field_flag;
  Optional<IndexSetting> VariantAttributes::*variant_index;
};

constexpr KeySpec container_key(Str name, Str placeholder, Str names, bool historical,
                                Optional<TextSetting> ContainerAttributes::*slot) {
  return {name,   SettingLevel::Container, ValueKind::Text, placeholder, names, historical, slot, nullptr, nullptr,
          nullptr};
}
constexpr KeySpec field_text_key(Str name, Optional<TextSetting> FieldAttributes::*slot) {
  return {name, SettingLevel::Field, ValueKind::Text, "\"path\"", "a path", false, nullptr, slot, nullptr, nullptr};
}
constexpr KeySpec field_flag_key(Str name, bool historical, bool FieldAttributes::*slot) {
  return {name, SettingLevel::Field, ValueKind::Flag, "", "", historical, nullptr, nullptr, slot, nullptr};
}

// Every key of the attribute language. A new key is a row here and a
// member of its settings.
constexpr KeySpec kKeys[] = {
    container_key("crate", "\"path\"", "a path", true, &ContainerAttributes::crate_setting),
    container_key("bounds", "\"T: Trait\"", "", true, &ContainerAttributes::bounds),
    container_key("decode_bounds", "\"T: Trait\"", "", true, &ContainerAttributes::decode_bounds),
    container_key("decode_context", "\"Type\"", "a type", true, &ContainerAttributes::decode_context),
    container_key("encode_bounds", "\"T: Trait\"", "", true, &ContainerAttributes::encode_bounds),
    container_key("borrow_decode_bounds", "\"T: Trait\"", "", true, &ContainerAttributes::borrow_decode_bounds),
    field_flag_key("with_serde", true, &FieldAttributes::with_serde),
    container_key("from", "\"Type\"", "a type", false, &ContainerAttributes::from),
    container_key("try_from", "\"Type\"", "a type", false, &ContainerAttributes::try_from),
    container_key("into", "\"Type\"", "a type", false, &ContainerAttributes::into),
    {"index", SettingLevel::Variant, ValueKind::Index, "N", "", false, nullptr, nullptr, nullptr,
     &VariantAttributes::index},
    field_flag_key("skip", false, &FieldAttributes::skip),
    field_text_key("default", &FieldAttributes::default_fn),
    field_text_key("with", &FieldAttributes::with),
    field_text_key("encode_with", &FieldAttributes::encode_with),
    field_text_key("decode_with", &FieldAttributes::decode_with),
    field_text_key("borrow_decode_with", &FieldAttributes::borrow_decode_with),
};

// Pairs of keys that exclude each other on one item: the later one is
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

const KeySpec* find_key(Str name) {
  for (const KeySpec& spec : kKeys) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

Str level_name(SettingLevel level) {
  switch (level) {
    case SettingLevel::Container: return "the type";
    case SettingLevel::Variant: return "a variant";
    case SettingLevel::Field: return "a field";
  }
  return "the type";
}

// `name = placeholder`, as a key of its kind is written.
String written_form(const KeySpec& spec) {
  return spec.kind == ValueKind::Flag ? String(spec.name) : fill_template("{} = {}", {spec.name, spec.placeholder});
}

// The edit distance between two short texts (insertions, deletions,
// substitutions), capped: beyond `cap` the exact value does not matter.
size_t edit_distance(Str a, Str b, size_t cap) {
  if (a.size() > b.size() + cap || b.size() > a.size() + cap) return cap + 1;
  Vec<size_t> row(b.size() + 1, 0);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const size_t substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      size_t best = above + 1 < row[j - 1] + 1 ? above + 1 : row[j - 1] + 1;
      if (substitute < best) best = substitute;
      row[j] = best;
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key of `level` nearest to `name`, for a near miss: within two
// edits (or a third of the name), or one of the two a prefix of the other.
const KeySpec* nearest_key(Str name, SettingLevel level) {
  if (name.size() > 2 && name[0] == 'r' && name[1] == '#') name.remove_prefix(2);
  const size_t cap = name.size() / 3 > 2 ? name.size() / 3 : 2;
  const KeySpec* best = nullptr;
  size_t best_distance = cap + 1;
  for (const KeySpec& spec : kKeys) {
    if (spec.level != level) continue;
    size_t distance = edit_distance(name, spec.name, cap);
    const bool prefix = name.size() >= 3 && spec.name.size() >= 3 &&
                        (spec.name.substr(0, name.size()) == name || name.substr(0, spec.name.size()) == spec.name);
    if (prefix && distance > cap) distance = cap;
    if (distance < best_distance) {
      best = &spec;
      best_distance = distance;
    }
  }
  return best;
}

// The error of a key that no level takes, or that the historical keys do
// not take here: the unknown-key text, then why, then a near miss.
Error unknown_key(const Ident& key, SettingLevel level, const KeySpec* spec) {
  const String name = key.to_string();
  String message(kUnknownKey);
  if (spec && spec->level != level) {
    message += fill_template(": `{}` belongs on {}, not on {}", {name, level_name(spec->level), level_name(level)});
  } else {
    message += fill_template(": `{}` is not a setting of {}", {name, level_name(level)});
    if (const KeySpec* near = nearest_key(name, level)) message += fill_template("; did you mean `{}`?", {near->name});
  }
  return Error::custom_at(message, key.span());
}

// The hint after the item error at a value that is not a literal.
String value_hint(Str key) {
  const KeySpec* spec = find_key(key);
  if (!spec) return fill_template(": the value of `{}` must be a literal", {key});
  switch (spec->kind) {
    case ValueKind::Flag: return fill_template(": `{}` takes no value", {key});
    case ValueKind::Text:
      return fill_template(": the value of `{}` must be a string literal, as in `{}`", {key, written_form(*spec)});
    case ValueKind::Index:
      return fill_template(": the value of `{}` must be a u32 literal, as in `{} = 1`", {key, key});
  }
  return String();
}

Result<IndexSetting> index_value(const Literal& literal) {
  auto not_u32 = [&] {
    return unexpected(
        Error::custom_at(String(kNotU32) + ": `index` takes an integer from 0 to 4294967295", literal.span()));
  };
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
      case '\\':
      case '\'':
      case '"': out.push_back(e); break;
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
      default: return nullopt;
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
      const String hint = value_hint(key.as_ident().to_string());
      if (i == items.size()) return unexpected(Error::custom_at(String(kItemError) + hint, next.span()));
      const TokenTree& written = items[i++];
      // A `literal` fragment of a declarative macro arrives wrapped in an
      // invisible group.
      const TokenTree* sole = sole_tree_in_none_group(written);
      const TokenTree& value = sole ? *sole : written;
      if (!value.is_literal()) return unexpected(Error::custom_at(String(kItemError) + hint, written.span()));
      list.push_back(ParsedAttribute::key_value(key.as_ident(), value.as_literal()));
      if (i < items.size()) {
        const TokenTree& after = items[i++];
        if (!after.is_punct(',')) {
          return unexpected(Error::custom_at_opt_token(
              String(kCommaError) + fill_template(" after the value of `{}`", {key.as_ident().to_string()}), after));
        }
      }
    } else {
      return unexpected(Error::custom_at(kItemError, key.span()));
    }
  }
  return Optional<Vec<ParsedAttribute>>(std::move(list));
}

namespace {

// A setting of `level`, as an example in messages.
Str example_setting(SettingLevel level) {
  switch (level) {
    case SettingLevel::Container: return "bounds = \"T: Trait\"";
    case SettingLevel::Variant: return "index = 1";
    case SettingLevel::Field: return "skip";
  }
  return "skip";
}

// The settings one item is read into: the one that fits its level.
struct SettingsTarget {
  SettingLevel level;
  ContainerAttributes* container = nullptr;
  VariantAttributes* variant = nullptr;
  FieldAttributes* field = nullptr;
};

// Reads the `wexel` attributes of one item into one settings value.
class SettingsReader {
 public:
  SettingsReader(SettingsTarget target, Errors& errors) : target_(target), errors_(errors) {}

  // Reads one attribute's bracket group; false when it is not a `wexel`
  // attribute at all.
  bool read(const Group& group);
  // The checks over every key of the item, once all its attributes are
  // read.
  void finish();

 private:
  void read_item(const ParsedAttribute& item);
  bool check_compatible(const Ident& key);
  void store(const KeySpec& spec, const ParsedAttribute& item);
  Optional<TextSetting> text_value(const KeySpec& spec, const ParsedAttribute& item);
  Span key_span(Str name) const;

  SettingsTarget target_;
  Errors& errors_;
  // The keys read so far, in source order, over all the item's attributes.
  Vec<Ident> seen_;
};

bool SettingsReader::read(const Group& group) {
  // A declarative macro hands a `meta` fragment over inside an invisible
  // group: #[$meta] then holds that one group.
  const TokenStream* content = &group.stream();
  if (content->size() == 1) {
    if (const TokenStream* inner = none_group_stream((*content)[0])) content = inner;
  }
  const Vec<TokenTree>& outer = content->trees();
  if (outer.empty() || !outer[0].is_ident("wexel")) return false;
  if (outer.size() < 2 || !outer[1].is_group()) {
    // `#[wexel]` or `#[wexel = ..]`: the helper attribute, but no settings.
    const TokenTree& at = outer.size() < 2 ? outer[0] : outer[1];
    errors_.add(
        Error::custom_at("Expected `#[wexel(...)]`: the settings are written in parentheses after `wexel`, "
                         "as in `#[wexel(" +
                             String(example_setting(target_.level)) + ")]`",
                         at.span()));
    return true;
  }
  Result<Optional<Vec<ParsedAttribute>>> items = parse_tagged_attribute(group, "wexel");
  if (!items) {
    // The items before the syntax error are not read either: the list is
    // refused whole.
    errors_.add(std::move(items).error());
    return true;
  }
  for (const ParsedAttribute& item : **items) read_item(item);
  return true;
}

bool SettingsReader::check_compatible(const Ident& key) {
  const Str name = key.to_string();
  for (const Ident& earlier : seen_) {
    const Str other = earlier.to_string();
    for (const auto& [a, b] : kExclusive) {
      if ((a == name && b == other) || (b == name && a == other)) {
        errors_.add(Error::custom_at(fill_template("`{}` cannot be combined with `{}`", {name, other}), key.span()));
        return false;
      }
    }
  }
  return true;
}

Span SettingsReader::key_span(Str name) const {
  for (const Ident& key : seen_) {
    if (key.to_string() == name) return key.span();
  }
  return Span::call_site();
}

void SettingsReader::read_item(const ParsedAttribute& item) {
  const String name = item.key.to_string();
  const KeySpec* spec = find_key(name);
  const SettingLevel level = target_.level;
  if (!spec) {
    errors_.add(unknown_key(item.key, level, nullptr));
    return;
  }
  if (spec->level != level) {
    // On the type and on fields, a key of the first form is unknown
    // elsewhere (with where it belongs after that text); every other key
    // says where it belongs.
    if (level != SettingLevel::Variant && spec->historical) {
      errors_.add(unknown_key(item.key, level, spec));
    } else {
      errors_.add(Error::custom_at(
          fill_template("`{}` belongs on {}, not on {}", {name, level_name(spec->level), level_name(level)}),
          item.key.span()));
    }
    return;
  }
  const bool flag = item.kind == ParsedAttribute::Kind::Flag;
  if (spec->kind == ValueKind::Flag && !flag) {
    if (spec->historical) {
      errors_.add(
          Error::custom_at(String(kUnknownKey) + fill_template(": `{}` takes no value", {name}), item.key.span()));
    } else {
      errors_.add(Error::custom_at(fill_template("`{}` takes no value", {name}), item.value->span()));
    }
    return;
  }
  if (spec->kind != ValueKind::Flag && flag) {
    if (spec->historical) {
      errors_.add(Error::custom_at(
          String(kUnknownKey) + fill_template(": `{}` takes a value, as in `{}`", {name, written_form(*spec)}),
          item.key.span()));
    } else {
      errors_.add(Error::custom_at(fill_template("Expected `{}`", {written_form(*spec)}), item.key.span()));
    }
    return;
  }
  for (const Ident& earlier : seen_) {
    if (earlier.to_string() == name) {
      errors_.add(Error::custom_at(fill_template("`{}` is given twice", {name}), item.key.span()));
      return;
    }
  }
  if (!check_compatible(item.key)) return;
  seen_.push_back(item.key);
  store(*spec, item);
}

Optional<TextSetting> SettingsReader::text_value(const KeySpec& spec, const ParsedAttribute& item) {
  const Literal& literal = *item.value;
  Result<String> text = literal_str_value(literal);
  if (!text) {
    errors_.add(Error::custom_at(
        String(kNotString) + fill_template(": `{}` takes a string, as in `{}`", {spec.name, written_form(spec)}),
        literal.span()));
    return nullopt;
  }
  if (!spec.names.empty()) {
    bool blank = true;
    for (char c : *text) blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (blank) {
      errors_.add(Error::custom_at(
          fill_template("`{}` is empty: it takes {}, as in `{}`", {spec.name, spec.names, written_form(spec)}),
          literal.span()));
      return nullopt;
    }
  }
  TextSetting setting{std::move(*text), literal};
  // Its tokens become part of the generated code: a text that does not lex
  // is reported here, at its string, rather than where it is used. A bound
  // setting is checked by the derive whose impl it replaces the predicates
  // of (`check_setting_text`).
  if (!spec.names.empty()) {
    Result<Unit> checked = check_setting_text(spec.name, setting);
    if (!checked) {
      errors_.add(std::move(checked).error());
      return nullopt;
    }
  }
  return setting;
}

void SettingsReader::store(const KeySpec& spec, const ParsedAttribute& item) {
  if (spec.field_flag) {
    target_.field->*spec.field_flag = true;
    return;
  }
  if (spec.variant_index) {
    Result<IndexSetting> index = index_value(*item.value);
    if (!index) errors_.add(std::move(index).error());
    else target_.variant->*spec.variant_index = std::move(*index);
    return;
  }
  Optional<TextSetting> value = text_value(spec, item);
  if (!value) return;
  if (spec.container_text) target_.container->*spec.container_text = std::move(value);
  else target_.field->*spec.field_text = std::move(value);
}

void SettingsReader::finish() {
  if (target_.level == SettingLevel::Container) {
    ContainerAttributes& settings = *target_.container;
    if (settings.crate_setting) {
      settings.crate_ = settings.crate_setting->text;
      settings.crate_span = settings.crate_setting->literal.span();
    }
  }
  if (target_.level == SettingLevel::Field) {
    FieldAttributes& settings = *target_.field;
    if (settings.default_fn && !settings.skip) {
      errors_.add(Error::custom_at("`default` requires `skip`", key_span("default")));
    }
  }
}

// Reads every `wexel` attribute of `attributes` into `target`.
void read_all(const Vec<Attribute>& attributes, SettingsTarget target, Errors& errors) {
  SettingsReader reader(target, errors);
  for (const Attribute& attribute : attributes) reader.read(attribute.tokens);
  reader.finish();
}

// One attribute alone into `target`: whether it is a `wexel` attribute,
// or its errors.
Result<bool> read_one(const Group& group, SettingsTarget target) {
  Errors errors;
  SettingsReader reader(target, errors);
  const bool ours = reader.read(group);
  reader.finish();
  WEXEL_TRY(errors.take());
  return ours;
}

}  // namespace

Result<Optional<ContainerAttributes>> ContainerAttributes::parse(const Group& group) {
  ContainerAttributes settings;
  WEXEL_TRY_ASSIGN(bool ours, read_one(group, {SettingLevel::Container, &settings, nullptr, nullptr}));
  if (!ours) return Optional<ContainerAttributes>();
  return Optional<ContainerAttributes>(std::move(settings));
}

Result<Optional<FieldAttributes>> FieldAttributes::parse(const Group& group) {
  FieldAttributes settings;
  WEXEL_TRY_ASSIGN(bool ours, read_one(group, {SettingLevel::Field, nullptr, nullptr, &settings}));
  if (!ours) return Optional<FieldAttributes>();
  return Optional<FieldAttributes>(std::move(settings));
}

Result<Optional<VariantAttributes>> VariantAttributes::parse(const Group& group) {
  VariantAttributes settings;
  WEXEL_TRY_ASSIGN(bool ours, read_one(group, {SettingLevel::Variant, nullptr, &settings, nullptr}));
  if (!ours) return Optional<VariantAttributes>();
  return Optional<VariantAttributes>(std::move(settings));
}

ContainerAttributes read_container_settings(const Vec<Attribute>& attributes, Errors& errors) {
  ContainerAttributes settings;
  read_all(attributes, {SettingLevel::Container, &settings, nullptr, nullptr}, errors);
  return settings;
}

VariantAttributes read_variant_settings(const Vec<Attribute>& attributes, Errors& errors) {
  VariantAttributes settings;
  read_all(attributes, {SettingLevel::Variant, nullptr, &settings, nullptr}, errors);
  return settings;
}

FieldAttributes read_field_settings(const Vec<Attribute>& attributes, Errors& errors) {
  FieldAttributes settings;
  read_all(attributes, {SettingLevel::Field, nullptr, nullptr, &settings}, errors);
  return settings;
}

Result<ContainerAttributes> container_settings(const Vec<Attribute>& attributes) {
  Errors errors;
  ContainerAttributes settings = read_container_settings(attributes, errors);
  WEXEL_TRY(errors.take());
  return settings;
}

Result<FieldAttributes> field_settings(const Vec<Attribute>& attributes) {
  Errors errors;
  FieldAttributes settings = read_field_settings(attributes, errors);
  WEXEL_TRY(errors.take());
  return settings;
}

Result<VariantAttributes> variant_settings(const Vec<Attribute>& attributes) {
  Errors errors;
  VariantAttributes settings = read_variant_settings(attributes, errors);
  WEXEL_TRY(errors.take());
  return settings;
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

Result<Unit> check_setting_text(Str key, const TextSetting& setting) {
  Expected<TokenStream, LexError> lexed = lex(setting.text);
  if (lexed) return Unit{};
  return unexpected(Error::custom_at(fill_template("Invalid code in `{}`: {}", {key, lexed.error().message}),
                                     setting.literal.span()));
}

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
