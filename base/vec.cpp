/*
 * Checked raw allocation and the growth rule that `Vec` builds on.
 */
#include "base/vec.h"

namespace wexel {

void* vec_allocate(std::size_t count, std::size_t element_size) {
  // Dividing avoids a product that wraps to a small block.
  if (element_size != 0 && count > static_cast<std::size_t>(-1) / element_size) {
    throw std::bad_alloc();
  }
  return ::operator new(count* element_size);
}

void vec_free(void* data) noexcept { ::operator delete(data); }

std::size_t vec_grown_capacity(std::size_t capacity, std::size_t needed) noexcept {
  // From 8, needing 9 gives 16; needing 50 gives 50.
  std::size_t grown = capacity < 4 ? 4 : capacity * 2;
  return grown < needed ? needed : grown;
}

}  // namespace wexel
