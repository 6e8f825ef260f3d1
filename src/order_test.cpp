/*
 * Checks sorted_positions in two ways: against small tables with the result spelled out, and on
 * 1000 generated keys by a property of the result. The comparators look keys up by position, so
 * the results hold positions, not keys.
 */
#include "src/order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include "base/vec.h"

namespace wexel {
namespace {

struct OrderCase {
  wexel::Vec<int> keys;
  wexel::Vec<size_t> sorted;
  const char* why;
};

TEST(SortedPositions, OrdersByTheComparisonAndKeepsTiesInPlace) {
  const OrderCase cases[] = {
      {{}, {}, "no positions"},
      {{7}, {0}, "one position"},
      {{1, 2, 3, 4}, {0, 1, 2, 3}, "already in order"},
      {{4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}, "reversed, odd length"},
      {{2, 1, 2, 1, 2, 1}, {1, 3, 5, 0, 2, 4}, "ties keep their positions' order"},
      {{5, 5, 5}, {0, 1, 2}, "all equal"},
      {{3, 0, 2, 0, 1, 3, 2}, {1, 3, 4, 2, 6, 0, 5}, "runs of unequal lengths merge"},
  };
  for (const OrderCase& c : cases) {
    const wexel::Vec<int>& keys = c.keys;
    EXPECT_EQ(sorted_positions(keys.size(), [&](size_t a, size_t b) { return keys[a] < keys[b]; }), c.sorted) << c.why;
  }
}

TEST(SortedPositions, SortsManyPositionsStably) {
  // Keys repeat with period 7 in descending runs: every width of the merge
  // meets runs it must interleave.
  wexel::Vec<int> keys;
  // Keys run from 6 down to 0 and start again, so each key occurs at least 142 times.
  for (int i = 0; i < 1000; ++i) keys.push_back(6 - i % 7);
  const wexel::Vec<size_t> sorted =
      sorted_positions(keys.size(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  ASSERT_EQ(sorted.size(), keys.size());
  for (size_t k = 1; k < sorted.size(); ++k) {
    // Requiring key and then position to rise strictly also rules out a position listed twice.
    const bool in_order =
        keys[sorted[k - 1]] < keys[sorted[k]] || (keys[sorted[k - 1]] == keys[sorted[k]] && sorted[k - 1] < sorted[k]);
    ASSERT_TRUE(in_order) << "at " << k;
  }
}

}  // namespace
}  // namespace wexel
