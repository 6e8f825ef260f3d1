// The derives' outputs through the C ABI's record conversion: with text
// runs they describe the same trees as record by record, in fewer records.
#include <gtest/gtest.h>

#include "abi/abi_records.h"
#include "src/lib.h"
#include "tests/cpp/records.h"
#include "tokens/lexer.h"

namespace wexel {
namespace {

using testing_support::describe;
using testing_support::kinds;

TEST(AbiDerive, DeriveOutputsCrossAsTextRunsThatLexBackUnchanged) {
  const char* inputs[] = {
      "#[doc = \"x\"] pub struct Pair<'a, T: Clone, const N: usize> where T: Copy { pub a: &'a [T; N], b: Option<T> }",
      "enum E<T> { A, B(u8, T), C { x: T, y: i64 } = 3, D = -1 }",
      "struct Unit;",
  };
  for (const char* text : inputs) {
    SCOPED_TRACE(text);
    SourceMap map;  // input tokens get spans of their own
    auto input = lex(text, map);
    ASSERT_TRUE(input);
    for (auto derive : {derive_encode, derive_decode}) {
      TokenStream output = derive(*input);
      TokenRecords plain, runs;
      stream_to_records(output, plain, false);
      stream_to_records(output, runs, true);
      EXPECT_EQ(describe(runs), describe(plain));
      EXPECT_NE(kinds(runs).find('T'), std::string::npos);
      EXPECT_LT(runs.tokens.size(), plain.tokens.size());
    }
  }
}

}  // namespace
}  // namespace wexel
