// The test entry points (abi/testing.h), on the same guard as the shipped
// entries.
#include "abi/testing.h"

#include <new>
#include <utility>

#include "abi/abi_records.h"
#include "base/abort.h"
#include "base/string.h"
#include "tokens/lexer.h"

namespace {

// An exception of no type the guard knows.
struct ForeignException {};

}  // namespace

extern "C" {

// Malformed records abort inside `records_to_stream`, and the guard turns that into the returned
// status. Text runs are off so that the output can be compared with the input record by record.
int32_t wexel_test_roundtrip(const WexelInput* input, WexelOutput* output) {
  return wexel::guarded_entry(output, [&](wexel::EntryStorage& storage, WexelOutput&) {
    wexel::stream_to_records(wexel::records_to_stream(input), storage, /*text_runs=*/false);
    return int32_t{WEXEL_STATUS_OK};
  });
}

int32_t wexel_test_lex(const char* text, size_t text_len, WexelOutput* output) {
  return wexel::guarded_entry(output, [&](wexel::EntryStorage& storage, WexelOutput& out) {
    if (text == nullptr && text_len != 0) wexel::internal_abort("wexel_test_lex: null text");
    // A null text of length 0 is accepted as empty; null with a length was refused above.
    auto lexed = wexel::lex(wexel::Str(text == nullptr ? "" : text, text_len));
    if (!lexed) {
      // Moved into `storage` because `lexed` is destroyed when the lambda returns.
      storage.message = std::move(lexed.error().message);
      out.line = lexed.error().line;
      out.column = lexed.error().column;
      return int32_t{WEXEL_STATUS_LEX_ERROR};
    }
    wexel::stream_to_records(*lexed, storage, /*text_runs=*/false);
    return int32_t{WEXEL_STATUS_OK};
  });
}

int32_t wexel_test_abort(uint32_t failure, const char* message, size_t message_len, WexelOutput* output) {
  return wexel::guarded_entry(output, [&](wexel::EntryStorage&, WexelOutput&) -> int32_t {
    // A null message counts as empty whatever length comes with it.
    wexel::String text(message == nullptr ? "" : message, message == nullptr ? 0 : message_len);
    // Each branch throws, `internal_abort` being [[noreturn]], so nothing is returned and the
    // lambda has to spell out its result type.
    switch (failure) {
      case WEXEL_TEST_INTERNAL_ABORT: wexel::internal_abort(std::move(text));
      case WEXEL_TEST_BAD_ALLOC: throw std::bad_alloc();
      case WEXEL_TEST_FOREIGN: throw ForeignException{};
      default: wexel::internal_abort("unknown test failure " + wexel::to_decimal(failure));
    }
  });
}

}  // extern "C"
