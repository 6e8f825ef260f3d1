// Allocation failure at every allocation of one derive call through the C
// ABI: each call must end as a clean error (an abort whose message says the
// core ran out of memory) or, where the core recovers, as the output of an
// undisturbed call; never as std::terminate, which would abort the
// compiler. Its own program, since it replaces the global operator new.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "abi/abi.h"
#include "abi/abi_records.h"
#include "tests/cpp/replaced_new.h"
#include "tokens/lexer.h"

namespace {

// When armed, the allocation that brings `allocations` to `fail_at` throws.
bool armed = false;
size_t allocations = 0;
size_t fail_at = 0;
bool failed = false;

const char* current = "";

void on_terminate() {
  std::printf("FAILED: std::terminate with allocation %zu failing: %s\n", fail_at, current);
  std::fflush(stdout);
  std::abort();
}

}  // namespace

void wexel::testing_support::on_allocation(size_t) {
  if (armed && ++allocations == fail_at) {
    failed = true;
    throw std::bad_alloc();
  }
}

namespace {

std::string text_of(const WexelOutput& out) {
  std::string text;
  for (size_t i = 0; i < out.token_count; ++i) {
    const WexelToken& t = out.tokens[i];
    text += std::to_string(t.kind) + " " + std::to_string(t.detail) + " " + std::to_string(t.punct) + " " +
            std::to_string(t.span) + " " + std::to_string(t.group_len) + " " +
            std::string(out.text + t.text_offset, t.text_len) + "\n";
  }
  return text;
}

// Runs `kind` on `source` with allocation N failing, for N = 1, 2, ...
// until a call completes without reaching N. Returns the number of
// failures found.
int check(const char* source, uint32_t kind, const char* name) {
  wexel::SourceMap map;
  auto lexed = wexel::lex(source, map);
  if (!lexed) {
    std::printf("FAILED: %s does not lex\n", source);
    return 1;
  }
  wexel::TokenRecords records;
  wexel::stream_to_records(*lexed, records, /*text_runs=*/false);
  const WexelInput input{records.tokens.data(), records.tokens.size(), records.text.data(), records.text.size()};

  WexelOutput reference{};
  if (wexel_derive(kind, &input, &reference) != WEXEL_STATUS_OK) {
    std::printf("FAILED: %s %s: %.*s\n", name, source, static_cast<int>(reference.message_len), reference.message);
    return 1;
  }
  const std::string expected = text_of(reference);
  wexel_output_free(&reference);

  const std::string_view out_of_memory = "the derive core ran out of memory";
  int problems = 0;
  size_t points = 0;
  for (size_t n = 1;; ++n) {
    const std::string what = std::string(name) + " of `" + source + "`";
    current = what.c_str();
    WexelOutput out{};
    allocations = 0;
    fail_at = n;
    failed = false;
    armed = true;
    const int32_t status = wexel_derive(kind, &input, &out);
    armed = false;
    if (!failed) {
      if (status != WEXEL_STATUS_OK || text_of(out) != expected) {
        std::printf("FAILED: %s: the undisturbed call differs from the first\n", current);
        ++problems;
      }
      wexel_output_free(&out);
      break;
    }
    ++points;
    const std::string_view message(out.message, out.message_len);
    const bool clean_error =
        status == WEXEL_STATUS_ABORT && out.status == status && message == out_of_memory && out.token_count == 0;
    const bool recovered = status == WEXEL_STATUS_OK && text_of(out) == expected;
    if (!clean_error && !recovered) {
      std::printf("FAILED: %s with allocation %zu failing: status %d, message `%.*s`\n", current, n, status,
                  static_cast<int>(message.size()), message.data());
      ++problems;
    }
    wexel_output_free(&out);
  }
  std::printf("%s of `%s`: %zu allocation points, %d failures\n", name, source, points, problems);
  return problems;
}

}  // namespace

int main() {
  std::set_terminate(on_terminate);
  const char* const sources[] = {
      "struct S<T> { a: T }",
      "#[wexel(crate = \"::w\")] enum E<'a, T: Clone> { A, B(T, &'a [u8]), C { x: u8, #[wexel(skip)] y: T } = 7 }",
  };
  const struct {
    uint32_t kind;
    const char* name;
  } derives[] = {
      {WEXEL_DERIVE_ENCODE, "Encode"}, {WEXEL_DERIVE_DECODE, "Decode"}, {WEXEL_DERIVE_BORROW_DECODE, "BorrowDecode"}};
  int problems = 0;
  for (const char* source : sources)
    for (const auto& derive : derives) problems += check(source, derive.kind, derive.name);
  return problems == 0 ? 0 : 1;
}
