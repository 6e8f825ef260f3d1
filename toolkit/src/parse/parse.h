// The derive input: one complete struct or enum definition, parsed into the
// input model and split into what a derivation works with.
#pragma once

#include "base/optional.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/parse/body.h"
#include "toolkit/src/parse/generics.h"

namespace wexel {

// What a derivation walks: a struct's body or an enum's.
class Body {
 public:
  static Body of_struct(StructBody body) { return Body(DataType::Struct, std::move(body), {}); }
  static Body of_enum(EnumBody body) { return Body(DataType::Enum, {}, std::move(body)); }

  DataType kind() const { return kind_; }
  bool is_struct() const { return kind_ == DataType::Struct; }
  bool is_enum() const { return kind_ == DataType::Enum; }
  // The body of a struct (empty for an enum).
  const StructBody& as_struct() const { return struct_; }
  StructBody& as_struct() { return struct_; }
  // The body of an enum (empty for a struct).
  const EnumBody& as_enum() const { return enum_; }
  EnumBody& as_enum() { return enum_; }

 private:
  Body(DataType kind, StructBody s, EnumBody e) : kind_(kind), struct_(std::move(s)), enum_(std::move(e)) {}
  DataType kind_;
  StructBody struct_;
  EnumBody enum_;
};

// What a parsed definition is made of, handed out by Parse::into_parts: all
// but the visibility.
struct ParsedDefinition {
  // The type's own attributes, in source order.
  Vec<Attribute> attributes;
  Ident name;
  Optional<Generics> generics;
  Optional<GenericConstraints> generic_constraints;
  Body body;
};

// The parsed definition: a struct or an enum, with its attributes,
// visibility, name, generics, where-clause and body.
class Parse {
 public:
  // Parses one definition: attributes, visibility, `struct`/`enum` and name,
  // generics, where-clause, body. A tuple struct's where-clause, written
  // after its fields, is read as the type's where-clause. Anything after
  // the body (the `;` of a tuple or unit struct) is not read.
  // (Named `new_` since `new` is a C++ keyword.)
  static Result<Parse> new_(TokenStream input);

  DataType kind() const { return body_.kind(); }
  bool is_struct() const { return body_.is_struct(); }
  bool is_enum() const { return body_.is_enum(); }

  // Location Container.
  const Vec<Attribute>& attributes() const { return attributes_; }
  Visibility visibility() const { return visibility_; }
  const Ident& name() const { return name_; }
  const Optional<Generics>& generics() const { return generics_; }
  const Optional<GenericConstraints>& generic_constraints() const { return generic_constraints_; }
  const Body& body() const { return body_; }

  // The definition's parts, moved out; the visibility is dropped.
  ParsedDefinition into_parts() &&;

 private:
  Parse(Vec<Attribute> attributes, Visibility visibility, Ident name, Optional<Generics> generics,
        Optional<GenericConstraints> generic_constraints, Body body)
      : attributes_(std::move(attributes)),
        visibility_(visibility),
        name_(std::move(name)),
        generics_(std::move(generics)),
        generic_constraints_(std::move(generic_constraints)),
        body_(std::move(body)) {}

  Vec<Attribute> attributes_;
  Visibility visibility_;
  Ident name_;
  Optional<Generics> generics_;
  Optional<GenericConstraints> generic_constraints_;
  Body body_;
};

}  // namespace wexel
