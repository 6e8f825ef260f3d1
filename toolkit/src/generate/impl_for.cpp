/*
 * Turns the description of one impl block into tokens and appends them to the parent. Setters,
 * constraint steps and functions are only stored; release() then renders them once and passes on
 * either the block or the error. The block is built in a stream of its own, so a failure halfway
 * leaves the parent's stream untouched. The parent is held by plain pointer and has to outlive the
 * description and stay at its address.
 */
#include "toolkit/src/generate/impl_for.h"

#include <exception>

#include "toolkit/src/generate/fn_builder.h"

namespace wexel {

ImplFor::ImplFor(Parent& parent, StringOrIdent type_name, Optional<StringOrIdent> trait_name)
    : parent_(&parent),
      type_name_(std::move(type_name)),
      trait_name_(std::move(trait_name)),
      uncaught_at_creation_(std::uncaught_exceptions()) {}

ImplFor::ImplFor(ImplFor&& other) noexcept
    : parent_(other.parent_),
      type_name_(std::move(other.type_name_)),
      trait_name_(std::move(other.trait_name_)),
      lifetimes_(std::move(other.lifetimes_)),
      trait_generics_(std::move(other.trait_generics_)),
      impl_generics_(std::move(other.impl_generics_)),
      attributes_(std::move(other.attributes_)),
      own_constraints_(std::move(other.own_constraints_)),
      functions_(std::move(other.functions_)),
      uncaught_at_creation_(other.uncaught_at_creation_),
      released_(other.released_) {
  // Both descriptions point to the same parent; without this the source's destructor would append
  // a second block.
  other.released_ = true;
}

// A destructor must not throw: what the release throws (out of memory, an
// internal abort) goes to the parent, which rethrows it when its stream is
// taken out.
ImplFor::~ImplFor() {
  try {
    release();
  } catch (...) {
    parent_->record_release_exception(std::current_exception());
  }
}

ImplFor& ImplFor::with_lifetimes(Vec<String> lifetimes) {
  lifetimes_ = std::move(lifetimes);
  return *this;
}

ImplFor& ImplFor::with_impl_generics(Vec<String> generics) {
  impl_generics_ = std::move(generics);
  return *this;
}

ImplFor& ImplFor::with_trait_generics(Vec<LocatedText> generics) {
  trait_generics_ = std::move(generics);
  return *this;
}

Result<Unit> ImplFor::modify_generic_constraints(FunctionRef<Result<Unit>(const Generics&, GenericConstraints&)> step) {
  const Optional<Generics>& generics = parent_->generics();
  // Leaves the block without constraints of its own, so render() falls back to the type's
  // where-clause.
  if (!generics) return Unit{};
  // Copied on the first step only, so later steps build on earlier ones. The copy stays when the
  // step fails, with whatever it had added by then.
  if (!own_constraints_) {
    const Optional<GenericConstraints>& source = parent_->generic_constraints();
    own_constraints_ = source ? *source : GenericConstraints(Vec<TokenTree>{});
  }
  return step(*generics, *own_constraints_);
}

Result<Unit> ImplFor::modify_constraints(FunctionRef<Result<Unit>(const Generics*, GenericConstraints&)> step) {
  const Optional<Generics>& generics = parent_->generics();
  if (!own_constraints_) {
    const Optional<GenericConstraints>& source = parent_->generic_constraints();
    own_constraints_ = source ? *source : GenericConstraints(Vec<TokenTree>{});
  }
  // From here on render() uses the block's list, even an empty one: a step that clears `u8: Copy`
  // removes the clause instead of bringing the type's own back.
  return step(generics ? &*generics : nullptr, *own_constraints_);
}

ImplFor& ImplFor::with_attributes(Vec<String> attributes) {
  attributes_ = std::move(attributes);
  return *this;
}

FnBuilder ImplFor::open_fn(String name) { return FnBuilder(*this, std::move(name)); }

void ImplFor::push_function(TokenStream signature, TokenStream body) {
  functions_.emplace_back(std::move(signature), std::move(body));
}

void ImplFor::release() {
  if (released_) return;
  // Set before rendering, because render() moves the functions out. If it throws from an explicit
  // call, the destructor must not render the half-emptied description again.
  released_ = true;
  // Counts are compared instead of testing for any exception, so a description created during an
  // unwinding that is already under way is still written.
  if (std::uncaught_exceptions() > uncaught_at_creation_) return;
  Result<StreamBuilder> block = render();
  if (!block) {
    parent_->record_release_error(std::move(block).error());
    return;
  }
  parent_->append(std::move(block).value());
}

Result<StreamBuilder> ImplFor::render() {
  // Static, so the references bound to them for lists that were not set stay valid.
  static const Vec<String> kNone;
  static const Vec<LocatedText> kNoTexts;
  const Vec<String>& lifetimes = lifetimes_ ? *lifetimes_ : kNone;
  const Optional<Generics>& generics = parent_->generics();

  StreamBuilder out;
  for (const String& attribute : attributes_) {
    out.punct('#');
    WEXEL_TRY(out.group(Delimiter::Bracket, [&](StreamBuilder& inner) { return inner.push_parsed(attribute); }));
  }
  out.ident_str("impl");
  if (generics) {
    out.extend(generics->impl_generics_with_additional(lifetimes, impl_generics_));
  } else {
    WEXEL_TRY(append_lifetimes_and_generics(out, lifetimes, impl_generics_));
  }
  // Without a trait name the trait generics are ignored and the lifetimes appear in the impl's
  // list alone.
  if (trait_name_) {
    WEXEL_TRY(push_located(out, trait_name_->located()));
    WEXEL_TRY(append_lifetimes_and_generics(out, lifetimes, trait_generics_ ? *trait_generics_ : kNoTexts));
    out.ident_str("for");
  }
  // Lexing the text also accepts a whole path as the type name, but an identifier's span is not
  // carried over.
  WEXEL_TRY(out.push_parsed(type_name_.text()));
  if (generics) out.extend(generics->type_generics());
  if (own_constraints_) {
    if (generics || !own_constraints_->constraints().empty()) out.extend(own_constraints_->where_clause());
  } else if (const Optional<GenericConstraints>& own = parent_->generic_constraints()) {
    out.extend(own->where_clause());
  }
  WEXEL_TRY(out.group(Delimiter::Brace, [&](StreamBuilder& items) -> Result<Unit> {
    for (auto& [signature, body] : functions_) {
      // Moves the stored tokens out, so the functions can be written only once.
      items.extend(std::move(signature));
      items.push(Group(Delimiter::Brace, std::move(body)));
    }
    return Unit{};
  }));
  functions_.clear();
  return out;
}

namespace {

// One `first` flag spans both lists, so a comma also separates the last lifetime from the first
// text: `__de` and `__Context` give `<'__de, __Context>`. When a text fails, the builder keeps the
// `<` and all that followed, so the caller has to discard it, as render() does by returning.
template <class Text>
Result<Unit> append_list(StreamBuilder& builder, const Vec<String>& lifetimes, const Vec<Text>& texts) {
  if (lifetimes.empty() && texts.empty()) return Unit{};
  builder.punct('<');
  bool first = true;
  for (const String& lifetime : lifetimes) {
    if (!first) builder.punct(',');
    builder.lifetime_str(lifetime);
    first = false;
  }
  for (const Text& text : texts) {
    if (!first) builder.punct(',');
    WEXEL_TRY(push_located(builder, text));
    first = false;
  }
  builder.punct('>');
  return Unit{};
}

}  // namespace

Result<Unit> append_lifetimes_and_generics(StreamBuilder& builder, const Vec<String>& lifetimes,
                                           const Vec<String>& texts) {
  return append_list(builder, lifetimes, texts);
}

Result<Unit> append_lifetimes_and_generics(StreamBuilder& builder, const Vec<String>& lifetimes,
                                           const Vec<LocatedText>& texts) {
  return append_list(builder, lifetimes, texts);
}

}  // namespace wexel
