// Positions put in order, for the derivations' lookups by name and their
// checks for repeats.
#pragma once

#include <cstddef>
#include "base/vec.h"

#include "base/function_ref.h"

namespace wexel {

// The positions 0 .. n-1 sorted by `before` (a strict weak order on
// positions), positions that compare equal in increasing order. A merge
// sort of its own: compiled once for every caller, where std::sort would be
// instantiated (with <algorithm>) once per comparator.
Vec<size_t> sorted_positions(size_t n, FunctionRef<bool(size_t, size_t)> before);

}  // namespace wexel
