/*
 * Builds the model of one definition by running the part parsers in source order over a single
 * cursor. Each one leaves the cursor where the next has to start, so their order cannot change.
 * The first failure ends the parse.
 */
#include "toolkit/src/parse/parse.h"

#include <utility>

namespace wexel {

Result<Parse> Parse::new_(TokenStream input) {
  TokenCursor cursor(std::move(input));
  WEXEL_TRY_ASSIGN(Vec<Attribute> attributes, Attribute::try_take(AttributeLocation::Container, cursor));
  WEXEL_TRY_ASSIGN(Visibility visibility, visibility_try_take(cursor));
  WEXEL_TRY_ASSIGN(DataTypeAndName header, data_type_take(cursor));
  WEXEL_TRY_ASSIGN(Optional<Generics> generics, Generics::try_take(cursor));
  WEXEL_TRY_ASSIGN(Optional<GenericConstraints> constraints, GenericConstraints::try_take(cursor));
  if (header.kind == DataType::Enum) {
    WEXEL_TRY_ASSIGN(EnumBody body, EnumBody::take(cursor));
    return Parse(std::move(attributes), visibility, std::move(header.name), std::move(generics), std::move(constraints),
                 Body::of_enum(std::move(body)));
  }
  WEXEL_TRY_ASSIGN(StructBody body, StructBody::take(cursor));
  // A tuple struct writes its where-clause after the fields:
  // `struct S<T>(T) where T: Copy;`.
  if (!constraints && body.fields && body.fields->is_unnamed()) {
    // For `struct S<T>(T) where T: Copy;` the earlier attempt met `(T)` and took nothing; the
    // cursor now stands at `where`. A clause found before the body is never replaced.
    WEXEL_TRY_ASSIGN(constraints, GenericConstraints::try_take(cursor));
  }
  return Parse(std::move(attributes), visibility, std::move(header.name), std::move(generics), std::move(constraints),
               Body::of_struct(std::move(body)));
}

ParsedDefinition Parse::into_parts() && {
  return ParsedDefinition{std::move(attributes_), std::move(name_), std::move(generics_),
                          std::move(generic_constraints_), std::move(body_)};
}

}  // namespace wexel
