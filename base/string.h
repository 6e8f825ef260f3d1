// Text of the core: `Str`, a view of bytes someone else owns, and `String`,
// an owned, growable text with room for 15 bytes inside the object.
//
// They stand in for std::string_view and std::string. The <string> header
// takes about 0.3 s of compile time in every translation unit it reaches,
// and libstdc++ (C++20) instantiates the members of basic_string again in
// each of them; the core compiles as two units and needs a fraction of that
// interface. Texts are bytes, as in the standard classes; nothing here reads
// them as UTF-8.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/inline.h"
#include "base/relocatable.h"

namespace wexel {

class Str {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr Str() noexcept = default;
  constexpr Str(const char* text) noexcept : data_(text), size_(__builtin_strlen(text)) {}
  constexpr Str(const char* data, std::size_t size) noexcept : data_(data), size_(size) {}
  // Any contiguous text: `String`, and the standard classes where callers
  // such as tests hold them.
  template <class S>
    requires requires(const S& s) {
      {s.data() + s.size()};
      s.substr(0);
    }
  constexpr Str(const S& text) noexcept : data_(text.data()), size_(text.size()) {}

  WEXEL_ALWAYS_INLINE constexpr const char* data() const noexcept { return data_; }
  WEXEL_ALWAYS_INLINE constexpr std::size_t size() const noexcept { return size_; }
  WEXEL_ALWAYS_INLINE constexpr std::size_t length() const noexcept { return size_; }
  WEXEL_ALWAYS_INLINE constexpr bool empty() const noexcept { return size_ == 0; }
  WEXEL_ALWAYS_INLINE constexpr const char* begin() const noexcept { return data_; }
  WEXEL_ALWAYS_INLINE constexpr const char* end() const noexcept { return data_ + size_; }
  WEXEL_ALWAYS_INLINE constexpr char operator[](std::size_t i) const noexcept { return data_[i]; }
  WEXEL_ALWAYS_INLINE constexpr char front() const noexcept { return data_[0]; }
  WEXEL_ALWAYS_INLINE constexpr char back() const noexcept { return data_[size_ - 1]; }

  // Past the end, `pos` is taken as the end: the view is empty, never an error.
  constexpr Str substr(std::size_t pos, std::size_t count = npos) const noexcept {
    if (pos > size_) pos = size_;
    std::size_t rest = size_ - pos;
    return Str(data_ + pos, count < rest ? count : rest);
  }
  constexpr void remove_prefix(std::size_t n) noexcept {
    data_ += n;
    size_ -= n;
  }
  constexpr void remove_suffix(std::size_t n) noexcept { size_ -= n; }

  constexpr bool starts_with(Str prefix) const noexcept {
    return prefix.size_ <= size_ && equal_bytes(data_, prefix.data_, prefix.size_);
  }
  constexpr bool starts_with(char c) const noexcept { return size_ != 0 && data_[0] == c; }
  constexpr bool ends_with(Str suffix) const noexcept {
    return suffix.size_ <= size_ && equal_bytes(data_ + size_ - suffix.size_, suffix.data_, suffix.size_);
  }
  constexpr bool ends_with(char c) const noexcept { return size_ != 0 && data_[size_ - 1] == c; }

  constexpr std::size_t find(char c, std::size_t pos = 0) const noexcept {
    for (std::size_t i = pos; i < size_; ++i) {
      if (data_[i] == c) return i;
    }
    return npos;
  }
  std::size_t find(Str needle, std::size_t pos = 0) const noexcept;
  constexpr std::size_t rfind(char c, std::size_t pos = npos) const noexcept {
    if (size_ == 0) return npos;
    std::size_t i = pos < size_ ? pos : size_ - 1;
    while (true) {
      if (data_[i] == c) return i;
      if (i == 0) return npos;
      --i;
    }
  }
  std::size_t rfind(Str needle, std::size_t pos = npos) const noexcept;
  // Byte order, then length, like the standard comparison.
  int compare(Str other) const noexcept;

  static constexpr bool equal_bytes(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

WEXEL_ALWAYS_INLINE constexpr bool operator==(Str a, Str b) noexcept {
  return a.size() == b.size() && Str::equal_bytes(a.data(), b.data(), a.size());
}
inline bool operator<(Str a, Str b) noexcept { return a.compare(b) < 0; }
inline bool operator>(Str a, Str b) noexcept { return a.compare(b) > 0; }
inline bool operator<=(Str a, Str b) noexcept { return a.compare(b) <= 0; }
inline bool operator>=(Str a, Str b) noexcept { return a.compare(b) >= 0; }

// Writes the text to any stream with `write(data, size)`, such as the
// standard streams of tests and tools, without this header including them.
template <class Stream>
  requires requires(Stream& out, const char* data, long size) { out.write(data, size); }
Stream& operator<<(Stream& out, Str text) {
  out.write(text.data(), static_cast<long>(text.size()));
  return out;
}

class String {
 public:
  static constexpr std::size_t npos = Str::npos;

  String() noexcept { local_[0] = '\0'; }
  String(const char* text) : String(Str(text)) {}
  String(const char* data, std::size_t size) { init(data, size); }
  explicit String(Str text) { init(text.data(), text.size()); }
  String(std::size_t count, char c);
  // A text in the object is copied as the object's bytes.
  String(const String& other) {
    if (other.is_local()) {
      size_ = other.size_;
      std::memcpy(local_, other.local_, kLocal + 1);
    } else {
      init(other.heap_, other.size_);
    }
  }
  String(String&& other) noexcept { take(other); }
  ~String() {
    if (!is_local()) release();
  }

  String& operator=(const String& other) {
    if (this != &other) assign(other.data(), other.size_);
    return *this;
  }
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      if (!is_local()) release();
      take(other);
    }
    return *this;
  }
  String& operator=(Str text) {
    assign(text.data(), text.size());
    return *this;
  }
  String& operator=(const char* text) { return *this = Str(text); }

  // The standard string and view, for callers outside the core (tests,
  // tools) that hold them; a template, so that this header needs no <string>.
  template <class S>
    requires(!std::is_same_v<S, Str> && !std::is_same_v<S, String>)
  &&requires(const S& s) {
    s.substr(0);
    S(static_cast<const char*>(nullptr), std::size_t(0));
  }
  operator S() const { return S(data(), size_); }

  WEXEL_ALWAYS_INLINE const char* data() const noexcept { return heap_ != nullptr ? heap_ : local_; }
  WEXEL_ALWAYS_INLINE char* data() noexcept { return heap_ != nullptr ? heap_ : local_; }
  WEXEL_ALWAYS_INLINE const char* c_str() const noexcept { return data(); }
  WEXEL_ALWAYS_INLINE std::size_t size() const noexcept { return size_; }
  WEXEL_ALWAYS_INLINE std::size_t length() const noexcept { return size_; }
  WEXEL_ALWAYS_INLINE bool empty() const noexcept { return size_ == 0; }
  WEXEL_ALWAYS_INLINE std::size_t capacity() const noexcept { return is_local() ? kLocal : capacity_; }
  WEXEL_ALWAYS_INLINE const char* begin() const noexcept { return data(); }
  WEXEL_ALWAYS_INLINE const char* end() const noexcept { return data() + size_; }
  WEXEL_ALWAYS_INLINE char* begin() noexcept { return data(); }
  WEXEL_ALWAYS_INLINE char* end() noexcept { return data() + size_; }
  WEXEL_ALWAYS_INLINE char operator[](std::size_t i) const noexcept { return data()[i]; }
  WEXEL_ALWAYS_INLINE char& operator[](std::size_t i) noexcept { return data()[i]; }
  WEXEL_ALWAYS_INLINE char front() const noexcept { return data()[0]; }
  WEXEL_ALWAYS_INLINE char back() const noexcept { return data()[size_ - 1]; }
  WEXEL_ALWAYS_INLINE char& back() noexcept { return data()[size_ - 1]; }

  WEXEL_ALWAYS_INLINE void push_back(char c) {
    if (size_ == capacity()) grow(size_ + 1);
    char* bytes = data();
    bytes[size_] = c;
    bytes[++size_] = '\0';
  }
  WEXEL_ALWAYS_INLINE void pop_back() noexcept { data()[--size_] = '\0'; }
  WEXEL_ALWAYS_INLINE void clear() noexcept { data()[size_ = 0] = '\0'; }
  void reserve(std::size_t capacity) {
    if (capacity > this->capacity()) grow(capacity);
  }
  // New bytes are `c`.
  void resize(std::size_t size, char c = '\0');
  void assign(const char* data, std::size_t size);
  void assign(Str text) { assign(text.data(), text.size()); }

  String& append(const char* data, std::size_t size);
  String& append(Str text) { return append(text.data(), text.size()); }
  String& append(std::size_t count, char c);
  String& operator+=(Str text) { return append(text.data(), text.size()); }
  String& operator+=(const char* text) { return append(Str(text)); }
  String& operator+=(char c) {
    push_back(c);
    return *this;
  }

  // Past the end, `pos` is taken as the end, as in `Str::substr`.
  String substr(std::size_t pos, std::size_t count = npos) const { return String(view().substr(pos, count)); }
  std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
  std::size_t find(Str needle, std::size_t pos = 0) const noexcept { return view().find(needle, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return view().rfind(c, pos); }
  std::size_t rfind(Str needle, std::size_t pos = npos) const noexcept { return view().rfind(needle, pos); }
  bool starts_with(Str prefix) const noexcept { return view().starts_with(prefix); }
  bool starts_with(char c) const noexcept { return view().starts_with(c); }
  bool ends_with(Str suffix) const noexcept { return view().ends_with(suffix); }
  bool ends_with(char c) const noexcept { return view().ends_with(c); }
  int compare(Str other) const noexcept { return view().compare(other); }

  WEXEL_ALWAYS_INLINE Str view() const noexcept { return Str(data(), size_); }

 private:
  static constexpr std::size_t kLocal = 15;

  WEXEL_ALWAYS_INLINE bool is_local() const noexcept { return data() == local_; }
  void init(const char* data, std::size_t size);
  // Moves the bytes to storage for at least `capacity` bytes and the end mark.
  void grow(std::size_t capacity);
  void release() noexcept;
  WEXEL_ALWAYS_INLINE void take(String& other) noexcept {
    if (other.is_local()) {
      std::memcpy(local_, other.local_, kLocal + 1);
    } else {
      capacity_ = other.capacity_;
    }
    heap_ = other.heap_;
    size_ = other.size_;
    other.heap_ = nullptr;
    other.size_ = 0;
    other.local_[0] = '\0';
  }

  // The bytes on the heap, or null while they are in `local_`. No pointer
  // into the object itself: a string may move by a copy of its bytes
  // (is_trivially_relocatable), as the vectors of tokens do when they grow.
  char* heap_ = nullptr;
  std::size_t size_ = 0;
  union {
    std::size_t capacity_;
    char local_[kLocal + 1];
  };
};

template <>
inline constexpr bool is_trivially_relocatable<String> = true;

String operator+(const String& a, const String& b);
String operator+(const String& a, Str b);
String operator+(String&& a, Str b);
String operator+(String&& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(String&& a, const char* b);
String operator+(Str a, const String& b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);
String operator+(String&& a, char b);
String operator+(char a, const String& b);

// Decimal text of an integer.
String to_decimal(long long value);
String to_decimal(unsigned long long value);
inline String to_decimal(int value) { return to_decimal(static_cast<long long>(value)); }
inline String to_decimal(long value) { return to_decimal(static_cast<long long>(value)); }
inline String to_decimal(unsigned value) { return to_decimal(static_cast<unsigned long long>(value)); }
inline String to_decimal(unsigned long value) { return to_decimal(static_cast<unsigned long long>(value)); }

}  // namespace wexel
