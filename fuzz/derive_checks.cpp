#include "fuzz/derive_checks.h"

#include <string>
#include <utility>

#include "abi/abi.h"
#include "abi/testing.h"
#include "fuzz/fuzz_support.h"
#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/render.h"

namespace wexel::fuzz {

namespace {

// Deeper outputs are not re-lexed: the lexer rejects nesting beyond its
// limit, and generated code adds a few levels to the input's.
constexpr size_t kRelexDepth = 1000;

// Inputs deeper than this are not sent through the C ABI, which refuses
// them (abi/abi.cpp; the unit tests check the refusal).
constexpr size_t kAbiDepth = 10000;

constexpr DeriveKind kKinds[] = {DeriveKind::Encode, DeriveKind::Decode, DeriveKind::BorrowDecode};

TokenStream run_entry(DeriveKind kind, TokenStream input) {
  switch (kind) {
    case DeriveKind::Encode: return derive_encode(std::move(input));
    case DeriveKind::Decode: return derive_decode(std::move(input));
    case DeriveKind::BorrowDecode: return derive_borrow_decode(std::move(input));
  }
  return {};
}

uint32_t abi_kind(DeriveKind kind) {
  switch (kind) {
    case DeriveKind::Encode: return WEXEL_DERIVE_ENCODE;
    case DeriveKind::Decode: return WEXEL_DERIVE_DECODE;
    case DeriveKind::BorrowDecode: return WEXEL_DERIVE_BORROW_DECODE;
  }
  return WEXEL_DERIVE_ENCODE;
}

std::string context(DeriveKind kind, const TokenStream& input) {
  return std::string(derive_trait_name(kind)) + " derive of: " + to_source(input);
}

void check_spans_within(const TokenStream& out, uint32_t limit, DeriveKind kind, const TokenStream& input) {
  for (uint32_t id : span_ids(out)) {
    // A located span must be located at an input span.
    const Span location = Span{id}.location();
    WEXEL_FUZZ_CHECK(location.id <= limit && !(Span{id}.is_located() && location.is_call_site()),
                     "span " + std::to_string(id) + " is neither (located at) the input's nor the call site; " +
                         context(kind, input));
  }
}

// The ABI's answer for the same input must be the entry point's, tree for
// tree and span for span; and the input's records must survive the
// records-to-trees-to-records round trip.
void check_abi(DeriveKind kind, const TokenStream& input, const TokenStream& expected) {
  const Records records = to_records(input);
  const WexelInput in = records.input();
  WexelOutput out{};
  const int32_t status = wexel_derive(abi_kind(kind), &in, &out);
  WEXEL_FUZZ_CHECK(status == WEXEL_STATUS_OK && out.status == WEXEL_STATUS_OK,
                   "the ABI aborted: " + std::string(out.message, out.message_len) + "; " + context(kind, input));
  const TokenStream got = from_records(out);
  wexel_output_free(&out);
  const std::string diff = first_difference(got, expected, SpacingRule::Exact, true);
  WEXEL_FUZZ_CHECK(diff.empty(), "ABI output differs at " + diff + "; " + context(kind, input));

  WexelOutput back{};
  WEXEL_FUZZ_CHECK(wexel_test_roundtrip(&in, &back) == WEXEL_STATUS_OK, std::string(back.message, back.message_len));
  const TokenStream again = from_records(back);
  wexel_output_free(&back);
  const std::string round = first_difference(again, input, SpacingRule::Exact, true);
  WEXEL_FUZZ_CHECK(round.empty(), "records round trip differs at " + round);
}

}  // namespace

void check_relexes(const TokenStream& out, const char* what) {
  if (max_depth(out) > kRelexDepth) return;
  const std::string text = to_source(out);
  auto relexed = lex(text);
  WEXEL_FUZZ_CHECK(relexed.has_value(), std::string(what) + ": the rendering does not lex (" +
                                            (relexed ? std::string() : relexed.error().message) + "): " + text);
  TokenStream expected = without_invisible_groups(out);
  literal_line_ends_as_relexed(expected);
  const std::string diff = first_difference(*relexed, expected, SpacingRule::Observable, false);
  WEXEL_FUZZ_CHECK(diff.empty(), std::string(what) + ": the rendering lexes differently at " + diff + ": " + text);
}

std::array<DeriveOutcome, 3> check_derives(const TokenStream& input, const DeriveCheckOptions& options) {
  std::array<DeriveOutcome, 3> outcomes;
  for (size_t k = 0; k < 3; ++k) {
    const DeriveKind kind = kKinds[k];
    Result<TokenStream> piped = must_not_throw("run_derive", [&] { return run_derive(kind, input); });
    TokenStream out;
    if (!piped) {
      const Error& error = piped.error();
      out = error.into_token_stream();
      const std::string shape = compile_error_shape(out);
      WEXEL_FUZZ_CHECK(shape.empty(), "error output malformed: " + shape + "; " + context(kind, input));
      WEXEL_FUZZ_CHECK(!error.to_string().empty(), "empty error message; " + context(kind, input));
      outcomes[k].error = error;
    } else {
      out = std::move(piped).value();
      WEXEL_FUZZ_CHECK(starts_with_impl(out), "output is not an impl block: " + to_source(out));
      check_relexes(out, derive_trait_name(kind));
    }
    check_spans_within(out, options.input_span_limit, kind, input);
    // The entry points run the pipeline and return its tokens or its error's
    // tokens; through the ABI, which calls them, those come back unchanged.
    if (options.through_abi) {
      if (max_depth(input) <= kAbiDepth) {
        check_abi(kind, input, out);
      } else {
        TokenStream direct = must_not_throw("derive entry point", [&] { return run_entry(kind, input); });
        const std::string diff = first_difference(direct, out, SpacingRule::Exact, true);
        WEXEL_FUZZ_CHECK(diff.empty(), "entry point and pipeline disagree at " + diff + "; " + context(kind, input));
      }
    }
    outcomes[k].output = std::move(out);
  }

  // Decode = its own impl followed by exactly the BorrowDecode derive's.
  const DeriveOutcome& decode = outcomes[1];
  const DeriveOutcome& borrow = outcomes[2];
  if (!decode.error) {
    WEXEL_FUZZ_CHECK(!borrow.error, "Decode succeeded where BorrowDecode failed: " + borrow.error->to_string() + "; " +
                                        to_source(input));
    const Vec<TokenTree>& d = decode.output.trees();
    const Vec<TokenTree>& b = borrow.output.trees();
    WEXEL_FUZZ_CHECK(d.size() > b.size(), "Decode output is not longer than BorrowDecode's");
    TokenStream tail;
    for (size_t i = d.size() - b.size(); i < d.size(); ++i) tail.push(d[i]);
    const std::string diff = first_difference(tail, borrow.output, SpacingRule::Exact, true);
    WEXEL_FUZZ_CHECK(diff.empty(), "Decode's BorrowDecode impl differs at " + diff + "; " + to_source(input));
  }
  return outcomes;
}

}  // namespace wexel::fuzz
