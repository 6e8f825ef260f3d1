// Whether an object may move to other storage as a copy of its bytes, the
// old bytes then dropped without running the destructor: true for the
// trivially copyable types, and for the core's own classes that hold no
// pointer into themselves and say so below their definition. `Vec` moves
// such elements with one memcpy when it grows.
#pragma once

#include <type_traits>

namespace wexel {

template <class T>
inline constexpr bool is_trivially_relocatable = std::is_trivially_copyable_v<T>;

}  // namespace wexel
