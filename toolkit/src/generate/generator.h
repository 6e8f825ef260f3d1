// The output collector of one derive call: knows the input type's name,
// generic parameters and where-clause, and gathers the impl blocks that the
// derivations describe.
#pragma once

#include <exception>
#include <utility>
#include "base/optional.h"
#include "base/string.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/generics.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

class ImplFor;  // toolkit/src/generate/impl_for.h

// What an impl block sees of its owner.
class Parent {
 public:
  virtual const Optional<Generics>& generics() const = 0;
  virtual const Optional<GenericConstraints>& generic_constraints() const = 0;
  // Appends a finished impl block to the owner's stream.
  virtual void append(StreamBuilder builder) = 0;
  // Records a failure met while an impl block was being written, which the
  // release itself cannot report. Only the first one is kept.
  virtual void record_release_error(Error error) = 0;
  // Records an exception (out of memory, an internal abort) that a release
  // in a destructor could not let through. Only the first one is kept.
  virtual void record_release_exception(std::exception_ptr exception) noexcept = 0;

 protected:
  ~Parent() = default;
};

// A name given either as text (possibly a whole path, whose tokens may be
// located at input spans) or as an identifier.
class StringOrIdent {
 public:
  StringOrIdent(String text) : text_(std::move(text)) {}
  StringOrIdent(Str text) : text_(text) {}
  StringOrIdent(const char* text) : text_(text) {}
  StringOrIdent(LocatedText text) : text_(std::move(text)) {}
  StringOrIdent(Ident ident) : text_(ident.to_string()), ident_(std::move(ident)) {}

  // The text itself, or the identifier's display text.
  const String& text() const { return text_.text(); }
  // The same, with where its tokens are located.
  const LocatedText& located() const { return text_; }
  const Optional<Ident>& ident() const { return ident_; }

 private:
  LocatedText text_;
  Optional<Ident> ident_;
};

class Generator final : public Parent {
 public:
  Generator(Ident name, Optional<Generics> generics, Optional<GenericConstraints> generic_constraints);
  // Moving hands the stream over; the source is left finished and silent.
  Generator(Generator&& other) noexcept;
  Generator& operator=(Generator&&) = delete;
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  // Release check: warns on stderr when the stream was never taken out.
  ~Generator();

  // A copy of the type's name, span included.
  Ident target_name() const { return name_; }
  const Optional<Generics>& generics() const override { return generics_; }
  const Optional<GenericConstraints>& generic_constraints() const override { return generic_constraints_; }

  // A new impl block description of `trait_name` for this type.
  ImplFor open_impl(LocatedText trait_name);

  // Takes the stream out. Fails only with the first error recorded while an
  // impl block was being written (a composed text that did not lex), and
  // rethrows the first exception a release recorded.
  Result<TokenStream> finish();

  // Writes the stream so far as source text below the build's target
  // directory, into generated/<folder>/<Type>_<suffix>.rs. Yes when a file
  // was written.
  bool export_to_file(Str folder, Str suffix) const;

  // The stream collected so far.
  const TokenStream& stream() const { return stream_.stream(); }
  // The first error recorded during a release, if any.
  const Optional<Error>& release_error() const { return release_error_; }

  void append(StreamBuilder builder) override;
  void record_release_error(Error error) override;
  void record_release_exception(std::exception_ptr exception) noexcept override;

 private:
  Ident name_;
  Optional<Generics> generics_;
  Optional<GenericConstraints> generic_constraints_;
  StreamBuilder stream_;
  Optional<Error> release_error_;
  std::exception_ptr release_exception_;
  bool finished_ = false;
  int uncaught_at_creation_;
};

}  // namespace wexel
