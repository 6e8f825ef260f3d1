// What a field's type asks of the bounds of an impl that runs the field
// through a trait: which type parameters it encodes, which associated types
// of them, which lifetimes it borrows for. Read from the type's tokens alone,
// in one pass, before any name is resolved, so the reading is syntactic:
//
// - A type parameter `T` is used when it is the first segment of a path
//   (`T`, `&'a T`, `Vec<T>`, `(T, u8)`, `[T; 4]`, `Box<dyn Fn(T)>`) anywhere
//   in the type, except inside the generic arguments of a path whose last
//   segment is named `PhantomData` (`PhantomData<T>`,
//   `core::marker::PhantomData<Vec<T>>`): a `PhantomData` encodes to
//   nothing whatever its argument. The name alone decides, so a type of
//   one's own called `PhantomData` is read the same way; an impl that then
//   lacks a bound fails to compile at that field.
// - A path that starts with a type parameter and goes on (`T::Assoc`,
//   `T::Assoc<u8>`), and a qualified path whose `<..>` part names a type
//   parameter (`<T as Trait>::Assoc`, `<Vec<T> as Trait>::Assoc`), is an
//   associated type: it is bounded itself, as written, and nothing inside it
//   counts as a use. Either may stand nested in other types
//   (`Option<T::Assoc>`). A qualified path naming no type parameter is a
//   concrete type and asks for nothing.
// - A lifetime (`'a` of the item, or `'static`) is borrowed for when it
//   appears outside `PhantomData` and outside associated types.
// - A macro call (`m!()`, `path::m![T]`) makes a type the derive cannot see
//   into: its field counts as using every type parameter of the item, the
//   bounds of before this reading.
#pragma once

#include <cstddef>
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/parse/generics.h"

namespace wexel {

// The names of an item's type and lifetime parameters, with a lookup by
// name that stays fast for long parameter lists.
class ItemParams {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Empty for an item without a parameter list.
  ItemParams() = default;
  explicit ItemParams(const Generics& generics);

  // The type parameters and the lifetime parameters (names without the
  // apostrophe), each in declaration order.
  const Vec<String>& types() const { return types_.names; }
  const Vec<String>& lifetimes() const { return lifetimes_.names; }

  // The first position of a parameter of that name, or npos.
  size_t find_type(Str name) const { return types_.find(name); }
  size_t find_lifetime(Str name) const { return lifetimes_.find(name); }

 private:
  struct Names {
    // Copies, so that the parameter list need not outlive this.
    Vec<String> names;
    // Positions sorted by name, the first position of a name first.
    Vec<size_t> by_name;
    void index();
    size_t find(Str name) const;
  };
  Names types_;
  Names lifetimes_;
};

// What the field types of one impl use, gathered over its fields.
struct TypeUses {
  // Per type parameter, in declaration order: a field uses it.
  Vec<bool> types;
  // Per lifetime parameter, in declaration order: a field borrows for it.
  Vec<bool> lifetimes;
  // A field borrows for 'static.
  bool borrows_static = false;
  // A field's type is or holds a macro call: every type parameter counts as
  // used.
  bool macro_call = false;
  // The associated types to bound, each as written (the input's tokens and
  // spans), in order of appearance; `distinct_associated` drops repeats.
  Vec<TokenStream> associated;

  // Nothing used yet, sized for `params`.
  explicit TypeUses(const ItemParams& params);

  // Whether the type parameter at `position` needs the trait's bound.
  bool uses_type(size_t position) const { return macro_call || types[position]; }

  // Takes `associated` out with each text only once, at its first place.
  Vec<TokenStream> distinct_associated();
};

// Whether the name of one of the item's type parameters occurs anywhere in
// `trees`, in any position and at any depth.
bool names_type_param(const Vec<TokenTree>& trees, const ItemParams& params);

// Adds what the field type `type` (a token run, as the body parser cuts it
// out) uses to `uses`. One pass over the tokens, with a stack of its own
// for nested groups: no recursion however deep the type nests.
void add_type_uses(const Vec<TokenTree>& type, const ItemParams& params, TypeUses& uses);

}  // namespace wexel
