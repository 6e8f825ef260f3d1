#include "src/attribute.h"

#include "toolkit/src/parse/utils.h"

namespace wexel {

namespace {

constexpr std::string_view kItemError = "Expected `key` or `key = \"val\"`";
constexpr std::string_view kCommaError = "Expected `,`";
constexpr std::string_view kUnknownKey = "Unknown field attribute";
constexpr std::string_view kNotString = "Should be a literal str";

}  // namespace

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
    const std::string& source = literal.to_string();
    if (source.size() < 2 || source.front() != '"' || source.back() != '"') {
      return unexpected(Error::custom_at(kNotString, literal.span()));
    }
    std::string text = source.substr(1, source.size() - 2);
    if (is_crate) settings.crate_ = std::move(text);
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
                          const std::optional<TextSetting>& override_bounds, std::string_view type_bound,
                          bool de_outlives_lifetimes) {
  if (override_bounds) {
    constraints.clear();
    Result<Unit> pushed = constraints.push_parsed_constraint(override_bounds->text);
    if (!pushed) {
      Error error = std::move(pushed).error();
      error.set_span(override_bounds->literal.span());
      return unexpected(std::move(error));
    }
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
