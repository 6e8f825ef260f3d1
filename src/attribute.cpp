#include "src/attribute.h"

#include "host/unicode.h"
#include "toolkit/src/parse/utils.h"

namespace wexel {

namespace {

constexpr std::string_view kItemError = "Expected `key` or `key = \"val\"`";
constexpr std::string_view kCommaError = "Expected `,`";
constexpr std::string_view kUnknownKey = "Unknown field attribute";
constexpr std::string_view kNotString = "Should be a literal str";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the contents of an ordinary string literal, or nothing when
// an escape is malformed (which a lexed literal never has).
std::optional<std::string> unescape(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    char c = body[i++];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (i == body.size()) return std::nullopt;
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
        if (hi < 0 || lo < 0 || hi > 7) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      case 'u': {
        if (i == body.size() || body[i] != '{') return std::nullopt;
        size_t close = body.find('}', i);
        if (close == std::string_view::npos) return std::nullopt;
        uint32_t value = 0;
        unsigned digits = 0;
        for (size_t j = i + 1; j < close; ++j) {
          if (body[j] == '_') continue;
          int d = hex_digit(body[j]);
          if (d < 0 || ++digits > 6) return std::nullopt;
          value = value * 16 + static_cast<uint32_t>(d);
        }
        if (digits == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        append_utf8(out, value);
        i = close + 1;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

Result<std::string> literal_str_value(const Literal& literal) {
  std::string_view source = literal.to_string();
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
    return std::string(source.substr(fence, source.size() - fence - 1 - hashes));
  }
  if (source.size() < 2 || source.front() != '"' || source.back() != '"') return not_string();
  std::optional<std::string> value = unescape(source.substr(1, source.size() - 2));
  if (!value) return not_string();
  return std::move(*value);
}

Result<std::optional<std::vector<ParsedAttribute>>> parse_tagged_attribute(const Group& group, std::string_view tag) {
  // A declarative macro hands a `meta` fragment over inside an invisible
  // group: #[$meta] then holds that one group.
  const TokenStream* content = &group.stream();
  if (content->size() == 1) {
    if (const TokenStream* inner = none_group_stream((*content)[0])) content = inner;
  }
  const std::vector<TokenTree>& outer = content->trees();
  if (outer.size() < 2 || !outer[0].is_ident(tag) || !outer[1].is_group()) {
    return std::optional<std::vector<ParsedAttribute>>();
  }
  const std::vector<TokenTree>& items = outer[1].as_group().stream().trees();
  std::vector<ParsedAttribute> list;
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
  return std::optional<std::vector<ParsedAttribute>>(std::move(list));
}

Result<std::optional<ContainerAttributes>> ContainerAttributes::parse(const Group& group) {
  WEXEL_TRY_ASSIGN(std::optional<std::vector<ParsedAttribute>> items, parse_tagged_attribute(group, "wexel"));
  if (!items) return std::optional<ContainerAttributes>();
  ContainerAttributes settings;
  for (ParsedAttribute& item : *items) {
    if (item.kind == ParsedAttribute::Kind::Flag) return unexpected(Error::custom_at(kUnknownKey, item.key.span()));
    const std::string& key = item.key.to_string();
    std::optional<TextSetting>* slot = nullptr;
    bool is_crate = false;
    if (key == "crate") is_crate = true;
    else if (key == "bounds") slot = &settings.bounds;
    else if (key == "decode_bounds") slot = &settings.decode_bounds;
    else if (key == "decode_context") slot = &settings.decode_context;
    else if (key == "encode_bounds") slot = &settings.encode_bounds;
    else if (key == "borrow_decode_bounds") slot = &settings.borrow_decode_bounds;
    else return unexpected(Error::custom_at(kUnknownKey, item.key.span()));

    const Literal& literal = *item.value;
    WEXEL_TRY_ASSIGN(std::string text, literal_str_value(literal));
    if (is_crate) {
      settings.crate_ = std::move(text);
      settings.crate_span = literal.span();
    }
    else *slot = TextSetting{std::move(text), literal};
  }
  return std::optional<ContainerAttributes>(std::move(settings));
}

Result<std::optional<FieldAttributes>> FieldAttributes::parse(const Group& group) {
  WEXEL_TRY_ASSIGN(std::optional<std::vector<ParsedAttribute>> items, parse_tagged_attribute(group, "wexel"));
  if (!items) return std::optional<FieldAttributes>();
  FieldAttributes settings;
  for (const ParsedAttribute& item : *items) {
    if (item.kind != ParsedAttribute::Kind::Flag || item.key.to_string() != "with_serde") {
      return unexpected(Error::custom_at(kUnknownKey, item.key.span()));
    }
    settings.with_serde = true;
  }
  return std::optional<FieldAttributes>(settings);
}

Result<Unit> apply_bounds(const Generics& generics, GenericConstraints& constraints,
                          const std::optional<TextSetting>& override_bounds, const LocatedText& type_bound,
                          bool de_outlives_lifetimes) {
  if (override_bounds) {
    constraints.clear();
    Result<Unit> pushed = constraints.push_parsed_constraint(override_bounds->text);
    if (!pushed) {
      Error error = std::move(pushed).error();
      error.set_span(override_bounds->literal.span());
      return unexpected(std::move(error));
    }
    // The predicates are reported at the setting's literal.
    std::vector<TokenTree> predicates = constraints.constraints();
    locate_all(predicates, override_bounds->literal.span());
    constraints = GenericConstraints(std::move(predicates));
    return Unit{};
  }
  for (const Generic* param : generics.iter_generics()) WEXEL_TRY(constraints.push_constraint(*param, type_bound));
  if (de_outlives_lifetimes) {
    for (const Generic* lifetime : generics.iter_lifetimes()) {
      WEXEL_TRY(constraints.push_parsed_constraint("'__de: '" + lifetime->ident().to_string()));
    }
  }
  return Unit{};
}

}  // namespace wexel
