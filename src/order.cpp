#include "src/order.h"

#include <utility>

namespace wexel {

Vec<size_t> sorted_positions(size_t n, FunctionRef<bool(size_t, size_t)> before) {
  Vec<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Bottom up: sorted runs of `width` positions merged pairwise, taking from
  // the left run on ties, so that equal positions keep their order.
  Vec<size_t> merged(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = n - lo > width ? lo + width : n;
      const size_t hi = n - mid > width ? mid + width : n;
      size_t left = lo, right = mid, out = lo;
      while (left < mid && right < hi)
        merged[out++] = before(order[right], order[left]) ? order[right++] : order[left++];
      while (left < mid) merged[out++] = order[left++];
      while (right < hi) merged[out++] = order[right++];
    }
    std::swap(order, merged);
  }
  return order;
}

}  // namespace wexel
