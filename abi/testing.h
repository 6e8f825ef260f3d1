/* Entry points for the tests of the C ABI and of the bridge only: they are
 * not part of the shipped core (core-sources.txt leaves abi/testing.cpp
 * out), so a test build compiles and links abi/testing.cpp beside it. They
 * behave as the entries of abi/abi.h do: every exception is caught and
 * nothing is ever thrown across them.
 *
 * This header compiles as C99 and as C++. */
#ifndef WEXEL_ABI_TESTING_H
#define WEXEL_ABI_TESTING_H

#include "abi/abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* WexelOutput.status of wexel_test_lex on a lex error: message, line and
 * column are set. */
enum { WEXEL_STATUS_LEX_ERROR = 2 };

/* Converts the records into the core's token model and back. */
WEXEL_API int32_t wexel_test_roundtrip(const WexelInput* input, WexelOutput* output);

/* Lexes `text` with the core's lexer. On a lex error the status is
 * WEXEL_STATUS_LEX_ERROR with the message and position. */
WEXEL_API int32_t wexel_test_lex(const char* text, size_t text_len, WexelOutput* output);

/* wexel_test_abort's failure */
enum {
  WEXEL_TEST_INTERNAL_ABORT = 0, /* internal_abort(message) */
  WEXEL_TEST_BAD_ALLOC = 1,      /* std::bad_alloc */
  WEXEL_TEST_FOREIGN = 2         /* an exception of no known type */
};

/* Fails inside the core the given way, so that tests can see how a failure
 * comes out of the boundary. Always returns an abort. */
WEXEL_API int32_t wexel_test_abort(uint32_t failure, const char* message, size_t message_len, WexelOutput* output);

#ifdef __cplusplus
}
#endif

#endif /* WEXEL_ABI_TESTING_H */
