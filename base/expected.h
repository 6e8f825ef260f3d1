// A value or an error, the return type of every fallible operation.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "base/inline.h"

namespace wexel {

// Tag wrapper so that `Expected<T, E>` can be built from an error even when
// T and E are the same or convertible types.
template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<E> unexpected(E error) {
  return Unexpected<E>{std::move(error)};
}

// The error of a failed result, to be moved into another result: what
// WEXEL_TRY returns. Trivial, so that a propagation site holds no temporary
// that needs destroying, on either the normal or the exceptional path.
template <class E>
struct MovedError {
  E* error;
};

// Holds either a T (success) or an E (failure). Accessing the wrong side is a
// programming error and is not checked in release builds.
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : ok_(true) { new (&value_) T(std::move(value)); }
  template <class F>
  Expected(Unexpected<F> u) : ok_(false) {
    new (&error_) E(std::move(u.error));
  }
  // Moves the error out of another result (a copy when that one is const).
  template <class F>
  WEXEL_ALWAYS_INLINE Expected(MovedError<F> moved) : ok_(false) {
    new (&error_) E(std::move(*moved.error));
  }
  Expected(const Expected& other) : ok_(other.ok_) {
    if (ok_) new (&value_) T(other.value_);
    else new (&error_) E(other.error_);
  }
  Expected(Expected&& other) noexcept : ok_(other.ok_) {
    if (ok_) new (&value_) T(std::move(other.value_));
    else new (&error_) E(std::move(other.error_));
  }
  Expected& operator=(Expected other) noexcept {
    destroy();
    ok_ = other.ok_;
    if (ok_) new (&value_) T(std::move(other.value_));
    else new (&error_) E(std::move(other.error_));
    return *this;
  }
  ~Expected() { destroy(); }

  bool has_value() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  void destroy() {
    if (ok_) value_.~T();
    else error_.~E();
  }
  bool ok_;
  union {
    T value_;
    E error_;
  };
};

// The error of `result`, for WEXEL_TRY.
template <class R>
WEXEL_ALWAYS_INLINE auto moved_error(R& result) {
  return MovedError<std::remove_reference_t<decltype(result.error())>>{&result.error()};
}

// Success without a value.
struct Unit {};

}  // namespace wexel
