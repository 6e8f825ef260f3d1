/*
 * Reads the generic parameter list and the `where` clause of a type header from a token cursor,
 * and writes them back in the forms needed elsewhere. Generics::try_take turns each parameter into
 * a Generic of kind lifetime, type or const; type_generics then gives the bare names, and
 * impl_generics_with_additional the declarations with their bounds. GenericConstraints holds the
 * predicates without the `where` keyword, can be extended with further ones, and puts the keyword
 * back when rendered. Both try_take functions leave the cursor untouched and return an empty
 * Optional when their construct is absent.
 */
#include "toolkit/src/parse/generics.h"

#include "base/abort.h"
#include "tokens/render.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

// The name is stored without its apostrophe, which push_lifetime adds again on output.
Generic Generic::lifetime(Ident ident, Vec<TokenTree> constraints) {
  return Generic(Kind::Lifetime, nullopt, std::move(ident), std::move(constraints), {});
}

// The default is kept apart from the bounds because Rust does not allow defaults in an impl
// header: `T: Clone = u8` is written back as `T: Clone`.
Generic Generic::type(Ident ident, Vec<TokenTree> constraints, Vec<TokenTree> default_value) {
  return Generic(Kind::Type, nullopt, std::move(ident), std::move(constraints), std::move(default_value));
}

// For a const parameter `constraints` is its type, and the `const` token itself is kept so that it
// can be written out again.
Generic Generic::const_param(Ident const_keyword, Ident ident, Vec<TokenTree> constraints,
                             Vec<TokenTree> default_value) {
  return Generic(Kind::Const, std::move(const_keyword), std::move(ident), std::move(constraints),
                 std::move(default_value));
}

const Ident& Generic::const_keyword() const {
  if (!const_keyword_) internal_abort("Generic::const_keyword on a parameter that is not const");
  return *const_keyword_;
}

namespace {

void push_all(TokenStream& out, const Vec<TokenTree>& trees) {
  for (const TokenTree& t : trees) out.push(t);
}

// A lifetime is two tokens, and the Joint spacing is what ties the apostrophe to the name after
// it.
void push_lifetime(TokenStream& out, const Ident& ident) {
  out.push(Punct('\'', Spacing::Joint));
  out.push(ident);
}

}  // namespace

// Writes one parameter as a declaration, without its default. A lifetime or type gets a colon only
// when it has bounds, so `T` stays `T`. A const parameter must state its type, so that branch
// writes the colon itself and returns before the shared code could add a second one.
void Generic::append_to_result_with_constraints(TokenStream& out) const {
  switch (kind_) {
    case Kind::Lifetime: push_lifetime(out, ident_); break;
    case Kind::Type: out.push(ident_); break;
    case Kind::Const:
      out.push(*const_keyword_);
      out.push(ident_);
      out.push(Punct(':', Spacing::Alone));
      push_all(out, constraints_);
      return;
  }
  if (!constraints_.empty()) {
    out.push(Punct(':', Spacing::Alone));
    push_all(out, constraints_);
  }
}

namespace {

// The leading apostrophe is the lifetime token being listed as expected, not an opening quote.
constexpr char kParamExpected[] = "', > or an ident, got ";

// Bounds or a const's type: up to the end of the parameter or its default.
constexpr char kBoundStops[] = ">,=";
// `=` is missing here because the default has already begun; only the end of the parameter or of
// the list can follow.
constexpr char kDefaultStops[] = ">,";

bool next_is_punct(const TokenCursor& cursor, char c) {
  const TokenTree* next = cursor.peek();
  return next != nullptr && next->is_punct(c);
}

// A `lifetime` fragment of a declarative macro: an invisible group holding
// `'` and the name. Gives the name.
const Ident* lifetime_fragment(const TokenTree& tree) {
  const TokenStream* inner = none_group_stream(tree);
  if (inner == nullptr || inner->size() != 2 || !(*inner)[0].is_punct('\'') || !(*inner)[1].is_ident()) return nullptr;
  return &(*inner)[1].as_ident();
}

// A parameter's name: an identifier, or one in an invisible group as a
// declarative macro may hand it over.
Optional<Ident> take_param_name(TokenCursor& cursor) {
  // The cursor moves only when a name is found. The callers rely on this: they report the token
  // that is still next.
  const TokenTree* next = cursor.peek();
  if (next == nullptr) return nullopt;
  if (next->is_ident()) return std::move(cursor.take().as_ident());
  const TokenTree* inner = sole_tree_in_none_group(*next);
  if (inner == nullptr || !inner->is_ident()) return nullopt;
  // Copied before the skip, since `inner` points into the tree that the skip moves past.
  Ident ident = inner->as_ident();
  cursor.skip();
  return ident;
}

// After `:` or `=` of a type or const parameter: bounds (or type) and an
// optional default, which may follow bounds (`T: Clone = u8`,
// `const N: usize = 3`).
Result<Unit> read_bounds_and_default(TokenCursor& cursor, Vec<TokenTree>& constraints, Vec<TokenTree>& default_value) {
  if (next_is_punct(cursor, ':')) {
    cursor.skip();
    // Stopping at `=` leaves it as the next token for the test below, so `T: Clone = u8` gives the
    // bounds `Clone` and the default `u8`. For `T = u8` this step is skipped and the bounds stay
    // empty.
    WEXEL_TRY_ASSIGN(constraints, read_tokens_until_punct(cursor, kBoundStops));
  }
  if (next_is_punct(cursor, '=')) {
    cursor.skip();
    WEXEL_TRY_ASSIGN(default_value, read_tokens_until_punct(cursor, kDefaultStops));
  }
  return Unit{};
}

}  // namespace

Result<Optional<Generics>> Generics::try_take(TokenCursor& cursor) {
  const TokenTree* first = cursor.peek();
  if (first == nullptr || !first->is_punct('<')) return Optional<Generics>();
  // Kept for the case where the tokens run out before `>`, when there is no later token to point
  // at.
  const Span open_span = first->span();
  cursor.skip();

  Vec<Generic> params;
  for (;;) {
    const TokenTree* next = cursor.peek();
    if (next == nullptr) return unexpected(Error::invalid_rust_syntax(open_span, String(kParamExpected) + "None"));
    if (next->is_punct('#')) {
      // Attributes on a parameter (`#[cfg(x)] T`) do not reach the impl.
      WEXEL_TRY(Attribute::try_take(AttributeLocation::Field, cursor));
      // Start over, because another attribute may follow and the check for the end of input has to
      // run again.
      continue;
    }
    if (next->is_punct('>')) {
      cursor.skip();
      // `<>` gives a present Generics without parameters, which differs from the empty Optional
      // returned when there is no `<`.
      return Optional<Generics>(Generics(std::move(params)));
    }
    if (next->is_punct('\'')) {
      // Saved before the skip, so that an apostrophe at the very end of the input can still be
      // located.
      const Span apostrophe = next->span();
      cursor.skip();
      const TokenTree* name = cursor.peek();
      if (name == nullptr) return unexpected(Error::expected_ident(apostrophe));
      if (!name->is_ident()) return unexpected(Error::expected_ident(name->span()));
      Ident ident = std::move(cursor.take().as_ident());
      Vec<TokenTree> constraints;
      if (next_is_punct(cursor, ':')) {
        cursor.skip();
        WEXEL_TRY_ASSIGN(constraints, read_tokens_until_punct(cursor, ",>"));
      }
      params.push_back(Generic::lifetime(std::move(ident), std::move(constraints)));
    } else if (const Ident* fragment = lifetime_fragment(*next)) {
      // The name is copied out first, since `fragment` points into the group that is skipped next.
      Ident ident = *fragment;
      cursor.skip();
      Vec<TokenTree> constraints;
      if (next_is_punct(cursor, ':')) {
        cursor.skip();
        WEXEL_TRY_ASSIGN(constraints, read_tokens_until_punct(cursor, ",>"));
      }
      params.push_back(Generic::lifetime(std::move(ident), std::move(constraints)));
    } else if (Optional<Ident> ident = take_param_name(cursor)) {
      Vec<TokenTree> constraints;
      Vec<TokenTree> default_value;
      // `const` is an ordinary identifier token and so arrives here as if it were a name; the real
      // name is the one after it.
      if (ident_eq(*ident, "const")) {
        Optional<Ident> name = take_param_name(cursor);
        if (!name) {
          const TokenTree* found = cursor.peek();
          return unexpected(Error::expected_ident(found != nullptr ? found->span() : ident->span()));
        }
        WEXEL_TRY(read_bounds_and_default(cursor, constraints, default_value));
        params.push_back(Generic::const_param(std::move(*ident), std::move(*name), std::move(constraints),
                                              std::move(default_value)));
      } else {
        WEXEL_TRY(read_bounds_and_default(cursor, constraints, default_value));
        params.push_back(Generic::type(std::move(*ident), std::move(constraints), std::move(default_value)));
      }
    } else {
      // take_param_name consumed nothing, so `next` is still the offending token and can be shown
      // in the message.
      return unexpected(
          Error::invalid_rust_syntax(next->span(), kParamExpected + ("Some(" + debug_string(*next) + ")")));
    }
    // After a trailing comma, as in `<T,>`, the next round finds `>` and finishes. A second comma
    // in a row starts no parameter and is rejected.
    if (next_is_punct(cursor, ',')) cursor.skip();
  }
}

// The pointers refer to entries of this object's parameter list, so they must not outlive it. The
// same goes for iter_lifetimes.
Vec<const Generic*> Generics::iter_generics() const {
  Vec<const Generic*> out;
  for (const Generic& g : params_)
    if (g.is_type()) out.push_back(&g);
  return out;
}

Vec<const Generic*> Generics::iter_lifetimes() const {
  Vec<const Generic*> out;
  for (const Generic& g : params_)
    if (g.is_lifetime()) out.push_back(&g);
  return out;
}

// Gives the parameters as arguments, names only: `<'a, T: Clone, const N: usize>` becomes `<'a, T,
// N>`. Without parameters the result is `<>`.
TokenStream Generics::type_generics() const {
  TokenStream out;
  out.push(Punct('<', Spacing::Alone));
  for (size_t i = 0; i < params_.size(); ++i) {
    if (i > 0) out.push(Punct(',', Spacing::Alone));
    const Generic& g = params_[i];
    if (g.is_lifetime()) push_lifetime(out, g.ident());
    else out.push(g.ident());
  }
  out.push(Punct('>', Spacing::Alone));
  return out;
}

// Added lifetimes go first because Rust requires lifetimes ahead of type and const parameters;
// added types go last, as bare names. With `'b` and `U` added, `<'a, T: Clone>` becomes `<'b, 'a,
// T: Clone, U>`.
TokenStream Generics::impl_generics_with_additional(const Vec<String>& lifetimes, const Vec<String>& types) const {
  StreamBuilder builder;
  builder.punct('<');
  bool first = true;
  const auto separate = [&] {
    if (!first) builder.punct(',');
    first = false;
  };
  for (const String& lifetime : lifetimes) {
    separate();
    builder.lifetime_str(lifetime);
  }
  // From here on tokens go straight into `out`, so the lambda, which writes to the builder, can no
  // longer be used. `first` carries over, so the comma after the last added lifetime is still
  // written.
  TokenStream out = builder.take_stream();
  for (const Generic& g : params_) {
    if (!first) out.push(Punct(',', Spacing::Alone));
    first = false;
    g.append_to_result_with_constraints(out);
  }
  for (const String& type : types) {
    if (!first) out.push(Punct(',', Spacing::Alone));
    first = false;
    out.push(Ident(type, Span::call_site()));
  }
  out.push(Punct('>', Spacing::Alone));
  return out;
}

Result<Optional<GenericConstraints>> GenericConstraints::try_take(TokenCursor& cursor) {
  const TokenTree* next = cursor.peek();
  if (next == nullptr || !next->is_ident() || !ident_eq(next->as_ident(), "where"))
    return Optional<GenericConstraints>();
  cursor.skip();
  // The clause ends at the body's brace or at the `;` of a struct without one. `where` was skipped
  // and is not stored.
  WEXEL_TRY_ASSIGN(Vec<TokenTree> constraints, read_tokens_until_punct(cursor, "{;"));
  return Optional<GenericConstraints>(GenericConstraints(std::move(constraints)));
}

// The keyword is written even when there are no predicates, which Rust accepts.
TokenStream GenericConstraints::where_clause() const {
  TokenStream out;
  out.reserve(constraints_.size() + 1);
  out.push(Ident("where", Span::call_site()));
  push_all(out, constraints_);
  return out;
}

namespace {

// A clause may have been written with a trailing comma. `T: Clone` needs one before the next
// predicate, but `T: Clone,` must not get a second.
bool needs_comma(const Vec<TokenTree>& constraints) {
  return !constraints.empty() && !constraints.back().is_punct(',');
}

}  // namespace

// Appends `name: constraint`. The tokens are collected in a separate builder first, so an error
// from push_located returns before constraints_ has changed and leaves no dangling comma or half
// predicate.
Result<Unit> GenericConstraints::push_constraint(const Generic& generic, const LocatedText& constraint) {
  StreamBuilder builder;
  if (needs_comma(constraints_)) builder.punct(',');
  builder.ident(generic.ident());
  builder.punct(':');
  WEXEL_TRY(push_located(builder, constraint));
  for (TokenTree& t : builder.take_stream()) constraints_.push_back(std::move(t));
  return Unit{};
}

// Unlike push_constraint, takes the whole predicate as text, such as `T: Clone`, and adds no name
// or colon. Text that fails to parse leaves the list as it was.
Result<Unit> GenericConstraints::push_parsed_constraint(Str constraint) {
  StreamBuilder builder;
  if (needs_comma(constraints_)) builder.punct(',');
  WEXEL_TRY(builder.push_parsed(constraint));
  for (TokenTree& t : builder.take_stream()) constraints_.push_back(std::move(t));
  return Unit{};
}

}  // namespace wexel
