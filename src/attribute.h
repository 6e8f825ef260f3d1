// The `wexel` helper attribute: its item language and the container,
// variant and field settings read from it.
#pragma once

#include <cstdint>
#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/stream/located_template.h"

namespace wexel {

// One item of a `wexel(...)` list: a bare key, or `key = literal`.
struct ParsedAttribute {
  enum class Kind : uint8_t { Flag, KeyValue };

  Kind kind;
  // The key (or flag) identifier, as written.
  Ident key;
  // The value token of a KeyValue item.
  Optional<Literal> value;

  static ParsedAttribute flag(Ident key) { return {Kind::Flag, std::move(key), nullopt}; }
  static ParsedAttribute key_value(Ident key, Literal value) {
    return {Kind::KeyValue, std::move(key), std::move(value)};
  }
};

// Reads the bracket group of an attribute tagged `tag`: `tag` followed by a
// group of any delimiter, whose items are listed in source order. Nothing
// when the attribute has another shape or another name.
Result<Optional<Vec<ParsedAttribute>>> parse_tagged_attribute(const Group& group, Str tag);

// The value of a string literal: the contents of an ordinary string with
// its escapes and line continuations processed, or those of a raw string
// (r"..", r#".."#) as written. Any other literal (a number, a character, a
// byte or C string, a literal with a suffix) fails with "Should be a literal
// str" at the literal. Every string-valued setting is read through this.
Result<String> literal_str_value(const Literal& literal);

// A setting given as a string literal: its value (`literal_str_value`), and
// the literal itself, whose span errors and the tokens made from the value
// point at.
struct TextSetting {
  String text;
  Literal literal;
};

// A setting given as an integer literal that fits a u32 (`index = 7`).
struct IndexSetting {
  uint32_t value;
  Literal literal;
};

// Where a setting is written: on the type, on a variant or on a field.
enum class SettingLevel : uint8_t { Container, Variant, Field };

// Settings of the type itself.
struct ContainerAttributes {
  // The path through which generated code names the runtime library.
  String crate_ = "::wexel";
  // The span of the `crate` literal; the call site when it is not given.
  Span crate_span = Span::call_site();
  // Replaces the where-clause of every impl.
  Optional<TextSetting> bounds;
  // Replaces the where-clause of the Decode impl (before `bounds`).
  Optional<TextSetting> decode_bounds;
  // A fixed decoding context type instead of the generic one.
  Optional<TextSetting> decode_context;
  // Replaces the where-clause of the Encode impl (before `bounds`).
  Optional<TextSetting> encode_bounds;
  // Replaces the where-clause of the BorrowDecode impl (before `bounds`).
  Optional<TextSetting> borrow_decode_bounds;
  // Decode this type (text) and convert it with `From` (`from`) or `TryFrom`
  // (`try_from`); at most one of the two is set.
  Optional<TextSetting> from;
  Optional<TextSetting> try_from;
  // Encode the value converted with `Into` into this type, from a clone.
  Optional<TextSetting> into;
  // The `crate` setting as written, when given (its text is `crate_`).
  Optional<TextSetting> crate_setting;

  // The settings of one attribute's bracket group: nothing when it is not
  // a `wexel(...)` attribute; its errors, all of them combined, the first
  // first.
  static Result<Optional<ContainerAttributes>> parse(const Group& group);
};

// Settings of one field.
struct FieldAttributes {
  // Route the field through the runtime's serde compatibility wrappers.
  bool with_serde = false;
  // Not on the wire: never encoded, decoded as `Default::default()` or, with
  // `default_fn`, by calling that function. Excludes `with_serde` and the
  // functions below.
  bool skip = false;
  // `default = "path"`: the function a skipped field is decoded with.
  Optional<TextSetting> default_fn;
  // `with = "path"`: a module holding `encode`, `decode` and `borrow_decode`.
  Optional<TextSetting> with;
  // One function each, winning over `with` for its trait.
  Optional<TextSetting> encode_with;
  Optional<TextSetting> decode_with;
  Optional<TextSetting> borrow_decode_with;

  // As ContainerAttributes::parse.
  static Result<Optional<FieldAttributes>> parse(const Group& group);

  // The path of the function that encodes the field, if one is named:
  // `encode_with`, else `with`'s `encode`. The literal is the setting's.
  Optional<TextSetting> encode_function() const;
  // The path of the function that decodes the field in the Decode impl
  // (`decode_with`, else `with`'s `decode`) or, with `borrow`, in the
  // BorrowDecode impl (`borrow_decode_with`, else `with`'s `borrow_decode`,
  // else the decode function).
  Optional<TextSetting> decode_function(bool borrow) const;
};

// Settings of one enum variant.
struct VariantAttributes {
  // The variant's tag on the wire instead of its position.
  Optional<IndexSetting> index;

  // As ContainerAttributes::parse.
  static Result<Optional<VariantAttributes>> parse(const Group& group);
};

// The settings of one item, merged over every `wexel` attribute of its
// list, in source order: a key given twice (in one attribute or in two) is
// an error at the second, and so are `#[wexel]` and `#[wexel = ..]`. Every
// error is added to `errors` and reading goes on, so that one build
// reports them all; the settings then hold what could be read.
ContainerAttributes read_container_settings(const Vec<Attribute>& attributes, Errors& errors);
VariantAttributes read_variant_settings(const Vec<Attribute>& attributes, Errors& errors);
FieldAttributes read_field_settings(const Vec<Attribute>& attributes, Errors& errors);

// The same, as a result: the settings, or every error combined.
Result<ContainerAttributes> container_settings(const Vec<Attribute>& attributes);
Result<FieldAttributes> field_settings(const Vec<Attribute>& attributes);
Result<VariantAttributes> variant_settings(const Vec<Attribute>& attributes);

// The trait of one impl.
enum class ImplTrait : uint8_t { Encode, Decode, BorrowDecode };

// The conversion of the impl of `trait`: the type converted to (`into`, for
// Encode) or from (`from` or `try_from`, for the decoding traits).
struct Conversion {
  const TextSetting* type;
  // Whether it is `try_from`.
  bool fallible;
};

// The conversion of the impl of `trait`, if the type has one for it.
Optional<Conversion> conversion_for(const ContainerAttributes& settings, ImplTrait trait);

// Fails at the setting's literal when its text does not lex: "Invalid code
// in `key`: " and the lexer's message.
Result<Unit> check_setting_text(Str key, const TextSetting& setting);

// The tokens of a setting's text (a path or a type), each at the span of the
// setting's literal so that the compiler's errors about them point there. A
// text that does not lex fails with its error re-pointed at the literal.
Result<TokenStream> setting_tokens(const TextSetting& setting);

}  // namespace wexel
