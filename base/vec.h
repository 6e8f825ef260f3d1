// A growable array: the one sequence container of the core.
//
// It stands in for std::vector, whose layers of base classes, allocator
// traits and helpers are instantiated anew for every element type and make
// up a large part of the core's compile time. `Vec` keeps what the core uses:
// contiguous storage with pointer iterators, growth by doubling, value
// semantics. Elements are moved on growth; a throwing constructor leaves the
// array as it was.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "base/inline.h"
#include "base/relocatable.h"

namespace wexel {

// Untyped storage, so that allocation is not instantiated per element type.
void* vec_allocate(std::size_t count, std::size_t element_size);
void vec_free(void* data) noexcept;
// The capacity after growing from `capacity` to hold at least `needed`.
std::size_t vec_grown_capacity(std::size_t capacity, std::size_t needed) noexcept;

template <class T>
class Vec {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  Vec() noexcept = default;
  explicit Vec(std::size_t count) : Vec(count, T()) {}
  // Complete before the copies start (see below).
  Vec(std::size_t count, const T& value) : Vec() {
    reserve(count);
    while (size_ < count) {
      new (data_ + size_) T(value);
      ++size_;
    }
  }
  Vec(std::initializer_list<T> items) : Vec(items.begin(), items.size()) {}
  Vec(const Vec& other) : Vec(other.data_, other.size_) {}
  Vec(Vec&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  ~Vec() { release(); }

  Vec& operator=(const Vec& other) {
    if (this != &other) {
      Vec copy(other);
      swap(copy);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  Vec& operator=(std::initializer_list<T> items) {
    Vec copy(items);
    swap(copy);
    return *this;
  }

  void swap(Vec& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  WEXEL_ALWAYS_INLINE std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  WEXEL_ALWAYS_INLINE bool empty() const noexcept { return size_ == 0; }
  WEXEL_ALWAYS_INLINE T* data() noexcept { return data_; }
  WEXEL_ALWAYS_INLINE const T* data() const noexcept { return data_; }
  WEXEL_ALWAYS_INLINE T* begin() noexcept { return data_; }
  WEXEL_ALWAYS_INLINE T* end() noexcept { return data_ + size_; }
  WEXEL_ALWAYS_INLINE const T* begin() const noexcept { return data_; }
  WEXEL_ALWAYS_INLINE const T* end() const noexcept { return data_ + size_; }
  WEXEL_ALWAYS_INLINE T& operator[](std::size_t i) noexcept { return data_[i]; }
  WEXEL_ALWAYS_INLINE const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  WEXEL_ALWAYS_INLINE T& front() noexcept { return data_[0]; }
  WEXEL_ALWAYS_INLINE const T& front() const noexcept { return data_[0]; }
  WEXEL_ALWAYS_INLINE T& back() noexcept { return data_[size_ - 1]; }
  WEXEL_ALWAYS_INLINE const T& back() const noexcept { return data_[size_ - 1]; }

  void reserve(std::size_t wanted) {
    if (wanted > capacity_) {
      T* fresh = static_cast<T*>(vec_allocate(wanted, sizeof(T)));
      relocate(fresh);
      capacity_ = wanted;
    }
  }

  template <class... Args>
  WEXEL_ALWAYS_INLINE T& emplace_back(Args&&... args) {
    if (size_ == capacity_) return grow_and_emplace(std::forward<Args>(args)...);
    new (data_ + size_) T(std::forward<Args>(args)...);
    return data_[size_++];
  }
  WEXEL_ALWAYS_INLINE void push_back(const T& value) { emplace_back(value); }
  WEXEL_ALWAYS_INLINE void push_back(T&& value) { emplace_back(std::move(value)); }
  WEXEL_ALWAYS_INLINE void pop_back() noexcept { data_[--size_].~T(); }

  void clear() noexcept {
    if constexpr (std::is_trivially_destructible_v<T>) {
      size_ = 0;
    } else {
      while (size_ > 0) {
        data_[--size_].~T();
      }
    }
  }
  // Moves the elements of `other` from position `first` on to the end of
  // this vector (another one), which `other` keeps only those before.
  void take_tail(Vec& other, std::size_t first) {
    const std::size_t n = other.size_ - first;
    if (capacity_ - size_ < n) reserve(size_ + n);
    if constexpr (is_trivially_relocatable<T>) {
      if (n != 0) {
        std::memcpy(static_cast<void*>(data_ + size_), static_cast<const void*>(other.data_ + first), n * sizeof(T));
      }
      size_ += n;
      other.size_ = first;
    } else {
      for (std::size_t i = first; i < other.size_; ++i) {
        new (data_ + size_) T(std::move(other.data_[i]));
        ++size_;
      }
      other.truncate(first);
    }
  }
  // Drops the elements from `count` on; does nothing if there are fewer.
  void truncate(std::size_t count) noexcept {
    while (size_ > count) {
      data_[--size_].~T();
    }
  }
  // Shrinks, or grows with value-initialised elements.
  void resize(std::size_t count) {
    while (size_ > count) {
      data_[--size_].~T();
    }
    if (count > size_) {
      reserve(count);
      while (size_ < count) {
        new (data_ + size_) T();
        ++size_;
      }
    }
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size_ != b.size_) {
      return false;
    }
    for (std::size_t i = 0; i < a.size_; ++i) {
      if (!(a.data_[i] == b.data_[i])) {
        return false;
      }
    }
    return true;
  }

 private:
  // Delegating to the default constructor makes the object complete before
  // the copies start, so that a throwing copy still runs the destructor.
  Vec(const T* items, std::size_t count) : Vec() {
    reserve(count);
    for (; size_ < count; ++size_) {
      new (data_ + size_) T(items[size_]);
    }
  }

  // Out of line, so that the inlined fast path of emplace_back stays small.
  // The new element is built before the old ones move, as an argument may
  // refer to one of them.
  template <class... Args>
  [[gnu::noinline]] T& grow_and_emplace(Args&&... args) {
    std::size_t grown = vec_grown_capacity(capacity_, size_ + 1);
    T* fresh = static_cast<T*>(vec_allocate(grown, sizeof(T)));
    try {
      new (fresh + size_) T(std::forward<Args>(args)...);
    } catch (...) {
      vec_free(fresh);
      throw;
    }
    relocate(fresh);
    capacity_ = grown;
    return data_[size_++];
  }

  // Moves the elements into `fresh` (allocated, at least size_ long) and
  // frees the old storage.
  void relocate(T* fresh) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements move without throwing");
    if constexpr (is_trivially_relocatable<T>) {
      if (size_ != 0) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(data_), size_ * sizeof(T));
    } else {
      for (std::size_t i = 0; i < size_; ++i) {
        new (fresh + i) T(std::move(data_[i]));
        data_[i].~T();
      }
    }
    vec_free(data_);
    data_ = fresh;
  }

  void release() noexcept {
    clear();
    vec_free(data_);
    data_ = nullptr;
    capacity_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A vector holds only a pointer to its elements.
template <class T>
inline constexpr bool is_trivially_relocatable<Vec<T>> = true;

}  // namespace wexel
