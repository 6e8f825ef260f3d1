// The description of one impl block. The block is written into its parent
// (the generator) when the description is released: explicitly through
// `release()`, or at the end of its scope, on failure paths too.
#pragma once

#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "base/function_ref.h"
#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/parse/generics.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

class FnBuilder;  // toolkit/src/generate/fn_builder.h

class ImplFor {
 public:
  // An impl of `trait_name` (none for an inherent impl) for `type_name`.
  ImplFor(Parent& parent, StringOrIdent type_name, Optional<StringOrIdent> trait_name);
  // The moved-from description is spent: it writes nothing.
  ImplFor(ImplFor&& other) noexcept;
  ImplFor& operator=(ImplFor&&) = delete;
  ImplFor(const ImplFor&) = delete;
  ImplFor& operator=(const ImplFor&) = delete;
  // Releases the description if `release()` was not called yet.
  ~ImplFor();

  // Lifetime names without the apostrophe, written first in the impl's and
  // the trait's parameter lists. Replaces an earlier list.
  ImplFor& with_lifetimes(Vec<String> lifetimes);
  // Extra generic parameters of the impl, written after the type's own.
  ImplFor& with_impl_generics(Vec<String> generics);
  // The trait's generic arguments, written after the lifetimes.
  ImplFor& with_trait_generics(Vec<LocatedText> generics);
  // Outer attributes written before `impl`, each given as the text inside
  // its brackets (`automatically_derived`). Replaces an earlier list.
  ImplFor& with_attributes(Vec<String> attributes);

  // Runs `step` on the type's parameter list and this block's own
  // constraints, which start as a copy of the type's where-clause (empty
  // when it has none). Does nothing when the type has no parameter list.
  Result<Unit> modify_generic_constraints(FunctionRef<Result<Unit>(const Generics&, GenericConstraints&)> step);
  // The same for every type: `step` sees null for a type without a
  // parameter list, whose block then writes its where-clause only when
  // predicates are left in it.
  Result<Unit> modify_constraints(FunctionRef<Result<Unit>(const Generics*, GenericConstraints&)> step);

  // Starts the description of a function of this block; its `body` adds it.
  FnBuilder open_fn(String name);

  // Adds one function: its signature, and the body that is written inside
  // braces after it.
  void push_function(TokenStream signature, TokenStream body);

  // Writes the block into the parent, once. While an exception that started
  // after this description was created is unwinding (an internal abort),
  // nothing is written. A composed text that does not lex leaves the block
  // out and is recorded with the parent.
  void release();

  const Optional<GenericConstraints>& own_constraints() const { return own_constraints_; }

 private:
  // The whole block; hands the functions over.
  Result<StreamBuilder> render();

  Parent* parent_;
  StringOrIdent type_name_;
  Optional<StringOrIdent> trait_name_;
  Optional<Vec<String>> lifetimes_;
  Optional<Vec<LocatedText>> trait_generics_;
  Vec<String> impl_generics_;
  Vec<String> attributes_;
  Optional<GenericConstraints> own_constraints_;
  Vec<std::pair<TokenStream, TokenStream>> functions_;
  int uncaught_at_creation_;
  bool released_ = false;
};

// `<'lifetimes.., texts..>`, or nothing when both lists are empty. Fails when
// a text does not lex.
Result<Unit> append_lifetimes_and_generics(StreamBuilder& builder, const Vec<String>& lifetimes,
                                           const Vec<String>& texts);
Result<Unit> append_lifetimes_and_generics(StreamBuilder& builder, const Vec<String>& lifetimes,
                                           const Vec<LocatedText>& texts);

}  // namespace wexel
