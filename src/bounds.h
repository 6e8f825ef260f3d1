// The bound rule: the where-clause of every generated impl, from the
// type's generics, its bound settings, its conversions and what its fields
// ask of each trait. The one place that decides which predicates an impl
// carries.
#pragma once

#include <cstdint>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "src/attribute.h"
#include "src/model.h"
#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/generics.h"
#include "toolkit/src/stream/located_template.h"

namespace wexel {

// What the fields (and conversions) of a type change in one impl's default
// predicates.
struct FieldBounds {
  // Type parameters that get no predicate: those that no field run through
  // the trait uses (`add_type_uses`), and with a conversion all of them.
  Vec<String> exempt;
  // Associated types of parameters, each bounded itself, after the
  // parameters' predicates.
  Vec<TokenStream> associated;
  // A field run through a BorrowDecode impl borrows for 'static: the impl
  // gets `'__de: 'static` after the lifetime parameters' predicates.
  bool outlives_static = false;
  // Whole predicates added after the defaults, such as `T: Default` for a
  // skipped field of type T.
  Vec<TokenStream> predicates;

  // Whether `name` is one of `exempt`.
  bool is_exempt(Str name) const;
};

// What the fields ask of the default predicates of the impl of `trait`,
// whose per-parameter bound is `type_bound`, from the types of the fields
// the impl runs through the trait (not skipped, and without a function for
// it), read as `add_type_uses` (src/type_uses.h) reads them:
// - a type parameter gets the bound when such a field uses it: directly or
//   as an argument of a type other than `PhantomData`, or anywhere when the
//   field's type holds a macro call; otherwise it gets none;
// - each associated type of a parameter in such a field (`T::Assoc`,
//   `<T as Trait>::Assoc`) gets the bound itself;
// - in a BorrowDecode impl, such a field that borrows for 'static asks for
//   `'__de: 'static` (the model's lifetime name);
// - in the decoding impls, a skipped field without `default` whose type
//   names a type parameter adds `Type: ::core::default::Default`;
// - with a conversion for the trait, no parameter gets a bound and the
//   conversion type and Self get the predicates the conversion needs.
Result<FieldBounds> field_bounds(const Generics& generics, const Model& model, ImplTrait trait, Str type_bound);

// Applies predicates to `constraints` (the item's own where-clause).
//
// With `override_bounds` (the trait's own setting, else `bounds`; see
// `pick_bounds`), every predicate is replaced by its text; a text that does
// not lex fails with its error re-pointed at the setting's literal.
// Otherwise each type parameter, in order, gets the predicate `P: type_bound`
// after the existing ones, then each of the fields' associated types
// `Path: type_bound`, and then, unless `outliving` is empty, each lifetime
// parameter 'a gets `'outliving: 'a` (and `'outliving: 'static` last when
// the fields ask for it). `fields` adjusts the defaults: its exempt parameters get no
// predicate, and its predicates come last.
Result<Unit> apply_bounds(const Generics& generics, GenericConstraints& constraints,
                          const Optional<TextSetting>& override_bounds, const LocatedText& type_bound, Str outliving,
                          const FieldBounds& fields = FieldBounds{});

// The bound setting of one trait: `specific` when given, else `general`.
inline const Optional<TextSetting>& pick_bounds(const Optional<TextSetting>& specific,
                                                const Optional<TextSetting>& general) {
  return specific ? specific : general;
}

// The bound setting that replaces the defaults of the impl of `trait`: its
// own (`encode_bounds`, `decode_bounds`, `borrow_decode_bounds`), else
// `bounds`, else nothing.
const Optional<TextSetting>& bounds_setting(const ContainerAttributes& settings, ImplTrait trait);

// The whole rule for the impl of `trait`, run as the step of
// ImplFor::modify_constraints: the bound setting of the trait replaces every
// predicate; without one, the type's parameters and associated types get
// `type_bound` as the fields ask (`field_bounds`), and a BorrowDecode impl
// adds `'__de: 'a` (the model's lifetime name) for each lifetime parameter. A type without a parameter
// list (`generics` null) keeps its own where-clause, unless a bound setting
// replaces it, and a BorrowDecode impl of one whose fields borrow for
// 'static adds `'__de: 'static`. The fields are looked at only when no
// setting replaces the defaults.
Result<Unit> impl_bounds(const Generics* generics, GenericConstraints& constraints, const Model& model, ImplTrait trait,
                         const LocatedText& type_bound);

}  // namespace wexel
