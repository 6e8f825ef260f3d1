/*
 * Implements searching and ordering for the `Str` view, and storage, growth and joining for the
 * owning `String`. Text of up to `kLocal` bytes starts out in the object itself and longer text on
 * the heap, with `heap_` left null in the first case. Capacity leaves out the terminating NUL, so
 * allocations are one byte larger, and whatever changes the size writes the NUL again.
 */
#include "base/string.h"

#include <cstdint>
#include <new>

namespace wexel {

std::size_t Str::find(Str needle, std::size_t pos) const noexcept {
  // Subtracting only after `pos` is known to be in range keeps the unsigned arithmetic from
  // wrapping.
  if (pos > size_ || needle.size_ > size_ - pos) return npos;
  if (needle.size_ == 0) return pos;
  const char* last = data_ + (size_ - needle.size_);
  for (const char* p = data_ + pos; p <= last; ++p) {
    // Jumps to the next place where the first byte matches, looking no further than `last`, so the
    // comparison below stays inside the text. Finding "ab" in "abcab" from 1 has `last` at 3, and
    // the jump from 1 lands on 3.
    p = static_cast<const char*>(std::memchr(p, needle.data_[0], static_cast<std::size_t>(last - p) + 1));
    if (!p) return npos;
    if (std::memcmp(p, needle.data_, needle.size_) == 0) return static_cast<std::size_t>(p - data_);
  }
  return npos;
}

std::size_t Str::rfind(Str needle, std::size_t pos) const noexcept {
  if (needle.size_ > size_) return npos;
  std::size_t i = size_ - needle.size_;
  if (pos < i) i = pos;
  while (true) {
    if (equal_bytes(data_ + i, needle.data_, needle.size_)) return i;
    // Tested before the decrement, as `i` is unsigned and would wrap below 0.
    if (i == 0) return npos;
    --i;
  }
}

// The common prefix decides first, then the length: "ab" sorts before "abc".
int Str::compare(Str other) const noexcept {
  std::size_t n = size_ < other.size_ ? size_ : other.size_;
  int order = n == 0 ? 0 : std::memcmp(data_, other.data_, n);
  if (order != 0) return order;
  return size_ < other.size_ ? -1 : size_ > other.size_ ? 1 : 0;
}

// Overwrites `heap_` without freeing it, so it must run on a string that owns nothing yet.
void String::init(const char* data, std::size_t size) {
  heap_ = nullptr;
  size_ = 0;
  char* bytes = local_;
  if (size > kLocal) {
    bytes = heap_ = static_cast<char*>(::operator new(size + 1));
    capacity_ = size;
  }
  if (size != 0) std::memcpy(bytes, data, size);
  size_ = size;
  bytes[size] = '\0';
}

String::String(std::size_t count, char c) {
  init(nullptr, 0);
  append(count, c);
}

void String::release() noexcept { ::operator delete(heap_); }

// At least doubles the capacity, so that repeated appends do not copy the text each time. The new
// block is allocated before a field changes, so a failed allocation leaves the string as it was.
void String::grow(std::size_t capacity) {
  if (capacity >= static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  std::size_t doubled = this->capacity() * 2;
  if (capacity < doubled) capacity = doubled;
  char* bytes = static_cast<char*>(::operator new(capacity + 1));
  std::memcpy(bytes, data(), size_ + 1);
  if (!is_local()) release();
  heap_ = bytes;
  capacity_ = capacity;
}

void String::resize(std::size_t size, char c) {
  if (size > size_) {
    append(size - size_, c);
  } else {
    size_ = size;
    data()[size] = '\0';
  }
}

void String::assign(const char* data, std::size_t size) {
  // `data` may lie inside this string: copy first when it must grow.
  if (size > capacity()) {
    String copy(data, size);
    *this = static_cast<String&&>(copy);
    return;
  }
  char* bytes = this->data();
  // memmove, since the source may overlap the destination.
  if (size != 0) std::memmove(bytes, data, size);
  size_ = size;
  bytes[size] = '\0';
}

// The size after adding `extra` bytes; a size that cannot be represented is
// out of memory, as for any allocation that large.
static std::size_t grown_size(std::size_t size, std::size_t extra) {
  // Compares by subtraction because `size + extra` could wrap.
  if (extra > static_cast<std::size_t>(-1) / 2 - size) throw std::bad_alloc();
  return size + extra;
}

String& String::append(const char* data, std::size_t size) {
  if (size == 0) return *this;
  if (size > capacity() - size_) {
    // `data` may lie inside this string, which growing frees.
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(this->data());
    bool inside = at >= start && at <= start + size_;
    // Appending "abcd" to itself from its second byte gives offset 1, and the source is found
    // again at 1 in the new block.
    std::size_t offset = static_cast<std::size_t>(at - start);
    grow(grown_size(size_, size));
    if (inside) data = this->data() + offset;
  }
  char* bytes = this->data();
  std::memcpy(bytes + size_, data, size);
  size_ += size;
  bytes[size_] = '\0';
  return *this;
}

String& String::append(std::size_t count, char c) {
  if (count > capacity() - size_) grow(grown_size(size_, count));
  char* bytes = data();
  std::memset(bytes + size_, c, count);
  size_ += count;
  bytes[size_] = '\0';
  return *this;
}

String operator+(const String& a, const String& b) { return a + b.view(); }
String operator+(const String& a, Str b) {
  String out;
  out.reserve(a.size() + b.size());
  out.append(a.view());
  out.append(b);
  return out;
}
// Appends into the left operand's own buffer, so a chain such as `a + b + c` goes on reusing one
// string.
String operator+(String&& a, Str b) {
  a.append(b);
  return static_cast<String&&>(a);
}
String operator+(String&& a, const String& b) { return static_cast<String&&>(a) + b.view(); }
String operator+(const String& a, const char* b) { return a + Str(b); }
String operator+(String&& a, const char* b) { return static_cast<String&&>(a) + Str(b); }
String operator+(Str a, const String& b) {
  String out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b.view());
  return out;
}
String operator+(const char* a, const String& b) { return Str(a) + b; }
String operator+(const String& a, char b) {
  String out;
  out.reserve(a.size() + 1);
  out.append(a.view());
  out.push_back(b);
  return out;
}
String operator+(String&& a, char b) {
  a.push_back(b);
  return static_cast<String&&>(a);
}
String operator+(char a, const String& b) {
  String out;
  out.reserve(b.size() + 1);
  out.push_back(a);
  out.append(b.view());
  return out;
}

String to_decimal(unsigned long long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // Digits are written backwards from the end, 507 as 7, 0, 5. Testing after the first pass makes
  // 0 come out as "0".
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return String(p, static_cast<std::size_t>(end - p));
}

// For -5 the unsigned value lies 5 below the wrap-around point, so subtracting it from 0 gives 5.
String to_decimal(long long value) {
  if (value >= 0) return to_decimal(static_cast<unsigned long long>(value));
  // The magnitude in unsigned arithmetic: the most negative value has no
  // positive counterpart.
  return '-' + to_decimal(0ULL - static_cast<unsigned long long>(value));
}

}  // namespace wexel
