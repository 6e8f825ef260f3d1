// Generic parameter lists and where-clauses: parsing, and the renderings an
// impl header needs.
#pragma once

#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/utils.h"
#include "toolkit/src/stream/located_template.h"

namespace wexel {

// One generic parameter: a lifetime, a type or a const parameter. The
// identifiers and token lists are the input's own, spans kept.
class Generic {
 public:
  enum class Kind : uint8_t { Lifetime, Type, Const };

  static Generic lifetime(Ident ident, Vec<TokenTree> constraints);
  static Generic type(Ident ident, Vec<TokenTree> constraints, Vec<TokenTree> default_value);
  static Generic const_param(Ident const_keyword, Ident ident, Vec<TokenTree> constraints,
                             Vec<TokenTree> default_value);

  Kind kind() const { return kind_; }
  bool is_lifetime() const { return kind_ == Kind::Lifetime; }
  bool is_type() const { return kind_ == Kind::Type; }
  bool is_const() const { return kind_ == Kind::Const; }

  // The parameter's name (a lifetime's without the apostrophe).
  const Ident& ident() const { return ident_; }
  // Bounds after `:` (for a const parameter: its type), without a default.
  const Vec<TokenTree>& constraints() const { return constraints_; }
  // Default after `=` (of a type or const parameter); never written in impl
  // position.
  const Vec<TokenTree>& default_value() const { return default_value_; }
  // The `const` keyword of a const parameter, as written. Only for
  // is_const(); aborts otherwise.
  const Ident& const_keyword() const;

  // Appends this parameter in impl form: bounds (or a const's type), no
  // default.
  void append_to_result_with_constraints(TokenStream& out) const;

 private:
  Generic(Kind kind, Optional<Ident> const_keyword, Ident ident, Vec<TokenTree> constraints,
          Vec<TokenTree> default_value)
      : kind_(kind),
        const_keyword_(std::move(const_keyword)),
        ident_(std::move(ident)),
        constraints_(std::move(constraints)),
        default_value_(std::move(default_value)) {}

  Kind kind_;
  Optional<Ident> const_keyword_;
  Ident ident_;
  Vec<TokenTree> constraints_;
  Vec<TokenTree> default_value_;
};

// The `<...>` list of a definition, in source order.
class Generics {
 public:
  explicit Generics(Vec<Generic> params) : params_(std::move(params)) {}

  // Absent, nothing taken, when the next token is not `<`. Attributes on a
  // parameter are read over and dropped.
  static Result<Optional<Generics>> try_take(TokenCursor& cursor);

  const Vec<Generic>& params() const { return params_; }
  // The type parameters, in order.
  Vec<const Generic*> iter_generics() const;
  // The lifetime parameters, in order.
  Vec<const Generic*> iter_lifetimes() const;

  // <'a, T, N>: names only.
  TokenStream type_generics() const;
  // <'extra.., own params with bounds.., Extra..>; lifetimes are given
  // without the apostrophe.
  TokenStream impl_generics_with_additional(const Vec<String>& lifetimes, const Vec<String>& types) const;

 private:
  Vec<Generic> params_;
};

// A where-clause without the `where` keyword, as a flat token list; the
// predicates are divided only by the `,` tokens in it.
class GenericConstraints {
 public:
  explicit GenericConstraints(Vec<TokenTree> constraints) : constraints_(std::move(constraints)) {}

  // Absent, nothing taken, when the next token is not `where`. The clause
  // runs up to the body's brace group or a `;` outside angle brackets, so
  // predicates such as `F: Fn(u8) -> u8` or `(A, B): Trait` stay whole and
  // the `;` of a unit or tuple struct ends it.
  static Result<Optional<GenericConstraints>> try_take(TokenCursor& cursor);

  const Vec<TokenTree>& constraints() const { return constraints_; }

  // `where` followed by the constraints.
  TokenStream where_clause() const;
  void clear() { constraints_.clear(); }
  // Adds the predicate `P: text` (a `,` first when the list is not empty and
  // does not end in one). On a lex failure of `text` nothing changes.
  Result<Unit> push_constraint(const Generic& generic, const LocatedText& constraint);
  // Adds `text`, one or more whole predicates, under the same comma rule.
  Result<Unit> push_parsed_constraint(Str constraint);

 private:
  Vec<TokenTree> constraints_;
};

}  // namespace wexel
