// The core's array and optional: element lifetimes through growth, copies,
// moves and failures, counted by an element type that tracks its instances.
#include "base/vec.h"
#include "base/optional.h"
#include "base/string.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace wexel {
namespace {

// Counts live instances; a copy throws when `fail_copies` says so.
struct Tracked {
  static int live;
  static int fail_copies;
  std::string text;

  explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
  Tracked(const Tracked& other) : text(other.text) {
    if (fail_copies > 0 && --fail_copies == 0) throw std::bad_alloc();
    ++live;
  }
  Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) noexcept = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked& other) const { return text == other.text; }
};
int Tracked::live = 0;
int Tracked::fail_copies = 0;

std::string joined(const Vec<Tracked>& v) {
  std::string out;
  for (const Tracked& t : v) out += t.text + ",";
  return out;
}

class VecTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = Tracked::fail_copies = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "an element leaked or was destroyed twice"; }
};

TEST_F(VecTest, GrowthKeepsElementsInOrder) {
  Vec<Tracked> v;
  for (int i = 0; i < 100; ++i) v.emplace_back(std::to_string(i));
  ASSERT_EQ(v.size(), 100u);
  EXPECT_GE(v.capacity(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(v[static_cast<size_t>(i)].text, std::to_string(i));
  EXPECT_EQ(Tracked::live, 100);
  EXPECT_EQ(v.front().text, "0");
  EXPECT_EQ(v.back().text, "99");
}

// An argument that refers to an element of the array itself must be read
// before the storage moves.
TEST_F(VecTest, PushingOwnElementWhileFull) {
  Vec<Tracked> v;
  v.emplace_back("first");
  while (v.size() < v.capacity()) v.emplace_back("more");
  size_t full = v.size();
  v.push_back(v[0]);
  v.push_back(v.back());
  ASSERT_EQ(v.size(), full + 2);
  EXPECT_EQ(v[full].text, "first");
  EXPECT_EQ(v[full + 1].text, "first");
}

TEST_F(VecTest, CopiesAreDeepAndMovesEmptyTheSource) {
  Vec<Tracked> a{Tracked("x"), Tracked("y")};
  Vec<Tracked> b = a;
  b[0].text = "changed";
  EXPECT_EQ(joined(a), "x,y,");
  EXPECT_EQ(joined(b), "changed,y,");
  EXPECT_FALSE(a == b);

  Vec<Tracked> c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(joined(c), "changed,y,");
  c = a;
  EXPECT_TRUE(c == a);
  c = std::move(a);
  EXPECT_EQ(joined(c), "x,y,");
  Vec<Tracked>& same = c;
  c = same;  // self-assignment keeps the contents
  EXPECT_EQ(joined(c), "x,y,");
  EXPECT_EQ(Tracked::live, 2);
}

// The end of one array moves to the end of another, which grows as needed;
// the first keeps what comes before. Texts move as their bytes, tracked
// elements through their move constructor.
TEST_F(VecTest, TakeTailMovesTheEndOfAnother) {
  Vec<Tracked> from;
  for (int i = 0; i < 6; ++i) from.emplace_back(std::to_string(i));
  Vec<Tracked> to;
  to.emplace_back("a");
  to.take_tail(from, 2);
  EXPECT_EQ(joined(from), "0,1,");
  EXPECT_EQ(joined(to), "a,2,3,4,5,");
  EXPECT_EQ(Tracked::live, 7);
  to.take_tail(from, 2);
  EXPECT_EQ(joined(to), "a,2,3,4,5,");

  static_assert(is_trivially_relocatable<wexel::String> && !is_trivially_relocatable<Tracked>);
  Vec<wexel::String> texts;
  Vec<wexel::String> moved;
  for (int i = 0; i < 40; ++i)
    texts.emplace_back(wexel::String(static_cast<size_t>(i), static_cast<char>('a' + i % 26)));
  moved.take_tail(texts, 10);
  ASSERT_EQ(texts.size(), 10u);
  ASSERT_EQ(moved.size(), 30u);
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(moved[i], wexel::String(i + 10, static_cast<char>('a' + (i + 10) % 26)));
}

TEST_F(VecTest, TruncateResizeClear) {
  Vec<Tracked> v{Tracked("a"), Tracked("b"), Tracked("c")};
  v.truncate(5);
  EXPECT_EQ(v.size(), 3u);
  v.truncate(1);
  EXPECT_EQ(joined(v), "a,");
  EXPECT_EQ(Tracked::live, 1);
  v.pop_back();
  EXPECT_TRUE(v.empty());

  Vec<int> n;
  n.resize(4);
  EXPECT_TRUE((n == Vec<int>{0, 0, 0, 0}));
  n.resize(2);
  EXPECT_TRUE((n == Vec<int>{0, 0}));
  Vec<bool> flags(3, true);
  EXPECT_TRUE(flags[2]);
  flags.clear();
  EXPECT_EQ(flags.size(), 0u);
}

// A copy that fails leaves the array as it was, and nothing leaks.
TEST_F(VecTest, FailedCopyLeavesArrayUnchanged) {
  Vec<Tracked> v{Tracked("a"), Tracked("b")};
  while (v.size() < v.capacity()) v.emplace_back("pad");
  size_t size = v.size();
  Tracked extra("extra");
  Tracked::fail_copies = 1;
  EXPECT_THROW(v.push_back(extra), std::bad_alloc);
  EXPECT_EQ(v.size(), size);
  EXPECT_EQ(v[0].text, "a");

  Tracked::fail_copies = 2;  // the second element's copy fails
  EXPECT_THROW({ Vec<Tracked> copy(v); }, std::bad_alloc);
  EXPECT_EQ(Tracked::live, static_cast<int>(size) + 1);
}

TEST_F(VecTest, OptionalLifetimes) {
  Optional<Tracked> a;
  EXPECT_FALSE(a.has_value());
  EXPECT_TRUE(a == nullopt);
  a = Tracked("one");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "one");
  Optional<Tracked> b = a;
  EXPECT_TRUE(a == b);
  b.emplace("two");
  EXPECT_EQ((*b).text, "two");
  EXPECT_FALSE(a == b);
  Optional<Tracked> c = std::move(b);
  EXPECT_EQ(c.value().text, "two");
  EXPECT_EQ(Tracked::live, 3);  // a, c and the moved-from b
  b = nullopt;
  c.reset();
  EXPECT_EQ(Tracked::live, 1);
  EXPECT_EQ(Optional<std::string>().value_or("none"), "none");
  EXPECT_EQ(Optional<std::string>(std::string("set")).value_or("none"), "set");
}

}  // namespace
}  // namespace wexel
