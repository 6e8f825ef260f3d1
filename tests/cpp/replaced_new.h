// Replaces the global operator new and delete of a test program (include it
// in one source of the program only) with malloc and free around a hook the
// program defines: `on_allocation(size)` sees every allocation first and may
// throw std::bad_alloc to inject a failure. Every form is replaced, so that
// memory never meets a sanitizer's allocator of another form.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace wexel::testing_support {
void on_allocation(std::size_t size);
}  // namespace wexel::testing_support

// Out of line, so that the compiler does not see free() meet new's memory.
[[gnu::noinline]] void* operator new(std::size_t size) {
  wexel::testing_support::on_allocation(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
