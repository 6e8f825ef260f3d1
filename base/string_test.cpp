// The core's text classes against the standard ones: the same operations on
// both must give the same bytes, across the boundary of the inline storage
// and when a text is appended to or assigned from itself.
#include "base/string.h"
#include "base/vec.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace wexel {
namespace {

// The sizes are asserted first, but that assertion only returns from this helper, so a caller that
// must stop has to ask HasFatalFailure() itself.
void expect_same(const String& ours, const std::string& theirs) {
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(std::string(ours.data(), ours.size()), theirs);
  // The end mark is kept for c_str().
  EXPECT_EQ(ours.c_str()[ours.size()], '\0');
  EXPECT_GE(ours.capacity(), ours.size());
}

TEST(String, RandomOperationsMatchTheStandardString) {
  // The fixed seed repeats the same operations in each run, so the round and step in a failure
  // message are enough to find it again.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    String ours;
    std::string theirs;
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " text \"" << theirs << "\"");
      switch (random() % 9) {
        case 0: {
          ours.push_back(static_cast<char>('a' + step % 26));
          theirs.push_back(static_cast<char>('a' + step % 26));
          break;
        }
        case 1: {
          // Pieces have 0 to 19 bytes, so one append may add nothing or cross the 15-byte limit at
          // once.
          std::string piece(random() % 20, 'x');
          ours.append(Str(piece));
          theirs.append(piece);
          break;
        }
        case 2:  // the string's own bytes, which growth may move
          ours.append(ours.view());
          theirs.append(std::string(theirs));
          break;
        case 3:
          // Neither class allows pop_back() on an empty text; in `String` the size would wrap
          // below zero.
          if (!theirs.empty()) {
            ours.pop_back();
            theirs.pop_back();
          }
          break;
        case 4: {
          size_t size = random() % 40;
          ours.resize(size, '-');
          theirs.resize(size, '-');
          break;
        }
        case 5: {  // a tail of itself
          size_t from = theirs.empty() ? 0 : random() % theirs.size();
          // The source lies inside the destination's own buffer, so the ranges overlap whenever
          // the tail is longer than the part dropped.
          ours.assign(ours.view().substr(from));
          theirs = theirs.substr(from);
          break;
        }
        case 6: {
          String moved(std::move(ours));
          expect_same(moved, theirs);
          // `String` promises an empty source after a move, which the standard string does not, so
          // `theirs` is not moved along.
          expect_same(ours, "");
          ours = std::move(moved);
          break;
        }
        case 7: {
          String copy(ours);
          // The length goes from n to 2n + 1: 7 bytes give 15, still in the object, while 8 give
          // 17 on the heap.
          ours = copy + "+" + copy;
          theirs = theirs + "+" + theirs;
          break;
        }
        case 8:
          if (random() % 4 == 0) {
            // clear() keeps heap storage, so the steps after it may also work on short texts that
            // live outside the object.
            ours.clear();
            theirs.clear();
          }
          break;
      }
      expect_same(ours, theirs);
      // Once the two texts differ, further steps would only report the same failure again.
      if (HasFatalFailure()) return;
    }
  }
}

// A text lives in the object up to 15 bytes, beyond on the heap; either
// moves as the object's bytes when the array holding it grows, and copies
// and moves keep the bytes and leave the source empty.
TEST(String, TextsInAndOutOfTheObjectMoveWithTheirArray) {
  Vec<String> texts;
  std::vector<std::string> expected;
  // The array's capacity runs through 4, 8, 16, 32, 64 and 128, so the first texts are relocated
  // five times before they are checked.
  for (size_t i = 0; i < 100; ++i) {
    std::string text(i % 40, static_cast<char>('a' + i % 26));
    texts.push_back(String(text.data(), text.size()));
    expected.push_back(text);
  }
  for (size_t i = 0; i < expected.size(); ++i) expect_same(texts[i], expected[i]);
  for (size_t size : {0u, 15u, 16u, 40u}) {
    const std::string text(size, 'x');
    String original(text.data(), text.size());
    String copy(original);
    expect_same(copy, text);
    expect_same(original, text);
    // At 15 bytes this moves the copy to the heap. If a longer copy shared its bytes with the
    // original, the 'y' could overwrite the original's end mark, which expect_same() checks.
    copy.push_back('y');
    expect_same(original, text);
    String moved(static_cast<String&&>(copy));
    expect_same(moved, text + "y");
    expect_same(copy, "");
  }
}

TEST(String, SearchesMatchTheStandardView) {
  const char* haystacks[] = {"", "a", "abcabc", "aaaa", "xyz:;:;", "::"};
  // "abcabcd" is "abcabc" and one byte more, so starts_with() must compare lengths before it reads
  // bytes.
  const char* needles[] = {"", "a", "bc", "abcabcd", "aa", ":;", ":"};
  for (const char* h : haystacks) {
    for (const char* n : needles) {
      std::string_view sh(h), sn(n);
      for (size_t pos : {size_t{0}, size_t{1}, size_t{3}, size_t{10}, Str::npos}) {
        SCOPED_TRACE(testing::Message() << '"' << h << "\" \"" << n << "\" at " << pos);
        EXPECT_EQ(Str(h).find(Str(n), pos), sh.find(sn, pos));
        EXPECT_EQ(Str(h).rfind(Str(n), pos), sh.rfind(sn, pos));
        if (!sn.empty()) {
          EXPECT_EQ(Str(h).find(n[0], pos), sh.find(n[0], pos));
          EXPECT_EQ(Str(h).rfind(n[0], pos), sh.rfind(n[0], pos));
        }
      }
      EXPECT_EQ(Str(h).starts_with(Str(n)), sh.starts_with(sn));
      EXPECT_EQ(Str(h).ends_with(Str(n)), sh.ends_with(sn));
      // Only the sign of compare() has a meaning, so the values themselves are not compared.
      int ours = Str(h).compare(Str(n));
      int theirs = sh.compare(sn);
      EXPECT_EQ(ours < 0, theirs < 0);
      EXPECT_EQ(ours == 0, theirs == 0);
      EXPECT_EQ(Str(h) < Str(n), sh < sn);
      EXPECT_EQ(Str(h) == Str(n), sh == sn);
    }
  }
}

TEST(String, SubstrPastTheEndIsEmptyInsteadOfAnError) {
  // The standard view throws here; `Str` cuts position 5 back to 3, which leaves no bytes.
  EXPECT_EQ(Str("abc").substr(5), "");
  EXPECT_EQ(Str("abc").substr(1, 100), "bc");
  EXPECT_EQ(String("abc").substr(3), "");
}

TEST(String, SizesPastTheAddressSpaceAreOutOfMemory) {
  String text("abc");
  // Added to the 3 bytes present, this count wraps around to 1, so a check of the sum alone would
  // take it as fitting.
  EXPECT_THROW(text.append(static_cast<size_t>(-1) - 1, 'x'), std::bad_alloc);
  // Only 3 bytes are readable at this pointer, so the size must be refused before anything is
  // copied.
  EXPECT_THROW(text.append(text.data(), static_cast<size_t>(-1) - 2), std::bad_alloc);
  EXPECT_THROW(text.reserve(static_cast<size_t>(-1)), std::bad_alloc);
  EXPECT_THROW(String(static_cast<size_t>(-1), 'x'), std::bad_alloc);
  // Left as it was.
  EXPECT_EQ(text, "abc");
}

TEST(String, DecimalTextOfTheExtremes) {
  EXPECT_EQ(to_decimal(0), "0");
  EXPECT_EQ(to_decimal(-7), "-7");
  // The magnitude of LLONG_MIN does not fit in a long long, so plain negation would overflow.
  EXPECT_EQ(to_decimal(LLONG_MIN), std::to_string(LLONG_MIN));
  EXPECT_EQ(to_decimal(LLONG_MAX), std::to_string(LLONG_MAX));
  EXPECT_EQ(to_decimal(ULLONG_MAX), std::to_string(ULLONG_MAX));
  EXPECT_EQ(to_decimal(4294967295u), "4294967295");
}

TEST(String, CrossesToAndFromTheStandardClasses) {
  std::string standard = String("sixteen bytes!!!");
  EXPECT_EQ(standard, "sixteen bytes!!!");
  const String owned("view");
  // The view borrows the bytes of `owned`, which therefore has to be a named object that outlives
  // it.
  std::string_view view = owned;
  EXPECT_EQ(view, "view");
  // With parentheses instead of braces this would declare a function taking a `Str`.
  String back{Str(standard)};
  EXPECT_EQ(back, standard);
  std::ostringstream out;
  out << back << '|' << Str("x");
  EXPECT_EQ(out.str(), "sixteen bytes!!!|x");
}

}  // namespace
}  // namespace wexel
