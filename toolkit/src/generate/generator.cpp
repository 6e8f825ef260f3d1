/*
 * Collects the impl blocks of one derive call into a single token stream and hands that stream out
 * at the end. Blocks opened here keep a pointer back to the generator and append themselves, or
 * record a failure, when they are released, so finish() has to come after the last release. The
 * destructor warns when collected tokens were not taken out.
 */
#include "toolkit/src/generate/generator.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "toolkit/src/generate/impl_for.h"

namespace wexel {

Generator::Generator(Ident name, Optional<Generics> generics, Optional<GenericConstraints> generic_constraints)
    : name_(std::move(name)),
      generics_(std::move(generics)),
      generic_constraints_(std::move(generic_constraints)),
      uncaught_at_creation_(std::uncaught_exceptions()) {}

Generator::Generator(Generator&& other) noexcept
    : name_(std::move(other.name_)),
      generics_(std::move(other.generics_)),
      generic_constraints_(std::move(other.generic_constraints_)),
      stream_(std::move(other.stream_)),
      release_error_(std::move(other.release_error_)),
      release_exception_(std::move(other.release_exception_)),
      finished_(other.finished_),
      uncaught_at_creation_(other.uncaught_at_creation_) {
  // Only the new owner may warn on destruction, whatever the moved-from stream still reports.
  other.finished_ = true;
}

Generator::~Generator() {
  if (finished_ || stream_.stream().is_empty()) return;
  // An abort unwinding through the derive call discards everything silently.
  if (std::uncaught_exceptions() > uncaught_at_creation_) return;
  std::fputs("WARNING: Generator dropped but the stream is not empty. Please call `.finish()` on the generator\n",
             stderr);
}

ImplFor Generator::open_impl(LocatedText trait_name) {
  return ImplFor(*this, StringOrIdent(name_), StringOrIdent(std::move(trait_name)));
}

Result<TokenStream> Generator::finish() {
  // Set before anything can throw or fail, so the destructor stays silent on those paths too.
  finished_ = true;
  if (release_exception_) std::rethrow_exception(std::exchange(release_exception_, nullptr));
  TokenStream out = stream_.take_stream();
  if (release_error_) {
    // The stream taken above is dropped here, so blocks that were written correctly are lost along
    // with the failed one.
    Error error = std::move(*release_error_);
    release_error_.reset();
    return unexpected(std::move(error));
  }
  return out;
}

void Generator::append(StreamBuilder builder) { stream_.append(std::move(builder)); }

void Generator::record_release_error(Error error) {
  if (!release_error_) release_error_ = std::move(error);
}

void Generator::record_release_exception(std::exception_ptr exception) noexcept {
  if (!release_exception_) release_exception_ = std::move(exception);
}

}  // namespace wexel
