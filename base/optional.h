// A value that may be absent: the core's stand-in for std::optional.
//
// std::optional is built from several layers of base classes per value type,
// and instantiating them for every type the parser and generators carry costs
// more compile time than the code that uses them. `Optional` is one class
// with the operations the core needs.
#pragma once

#include <new>
#include <utility>

namespace wexel {

struct NullOpt {
  explicit constexpr NullOpt(int) {}
};
// The absent value: `Optional<T> x = nullopt;`, `x == nullopt`.
inline constexpr NullOpt nullopt{0};

template <class T>
class Optional {
 public:
  Optional() noexcept {}
  Optional(NullOpt) noexcept {}
  Optional(const T& value) : present_(true) { new (&value_) T(value); }
  Optional(T&& value) noexcept : present_(true) { new (&value_) T(std::move(value)); }
  Optional(const Optional& other) : present_(other.present_) {
    if (present_) new (&value_) T(other.value_);
  }
  Optional(Optional&& other) noexcept : present_(other.present_) {
    if (present_) new (&value_) T(std::move(other.value_));
  }
  ~Optional() { reset(); }

  Optional& operator=(const Optional& other) {
    if (this != &other) {
      reset();
      if (other.present_) emplace(other.value_);
    }
    return *this;
  }
  Optional& operator=(Optional&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.present_) emplace(std::move(other.value_));
    }
    return *this;
  }
  Optional& operator=(NullOpt) noexcept {
    reset();
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    new (&value_) T(std::forward<Args>(args)...);
    present_ = true;
    return value_;
  }
  void reset() noexcept {
    if (present_) {
      value_.~T();
      present_ = false;
    }
  }

  bool has_value() const noexcept { return present_; }
  explicit operator bool() const noexcept { return present_; }
  // Reading an absent value is a programming error, as with operator*.
  T& operator*() & noexcept { return value_; }
  const T& operator*() const& noexcept { return value_; }
  T&& operator*() && noexcept { return std::move(value_); }
  T* operator->() noexcept { return &value_; }
  const T* operator->() const noexcept { return &value_; }
  T& value() & noexcept { return value_; }
  const T& value() const& noexcept { return value_; }
  T&& value() && noexcept { return std::move(value_); }
  template <class U>
  T value_or(U&& fallback) const& {
    return present_ ? value_ : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const Optional& a, NullOpt) noexcept { return !a.present_; }
  friend bool operator==(const Optional& a, const Optional& b) {
    return a.present_ == b.present_ && (!a.present_ || a.value_ == b.value_);
  }

 private:
  union {
    T value_;
  };
  bool present_ = false;
};

}  // namespace wexel
