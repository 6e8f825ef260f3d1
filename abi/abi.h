/* The C ABI between the Rust proc-macro crate and the C++ core.
 *
 * Token trees cross it as one flat array of records in pre-order: a group's
 * record is followed by the records of everything inside it, and tells how
 * many those are. Identifier and literal texts live in one separate text
 * buffer that records point into. Spans are plain indices: the Rust side
 * keeps the table of the input's spans (index 0 is the call site) and the
 * core hands the indices back untouched; tokens the core makes carry 0, or,
 * to be reported at an input token while resolving names at the call site,
 * that token's index with WEXEL_SPAN_LOCATED set (the compiler's
 * Span::call_site().located_at(span)). Input records never set it.
 *
 * In a derive's output, consecutive call-site trees whose source text lexes
 * back into exactly those trees may come as one text record instead: the
 * caller lexes its text (as the compiler lexes a string into a stream) and
 * splices the trees in, which is far cheaper than building them one by one.
 *
 * Every function here catches every exception of the core; none of them
 * ever throws, aborts the process or calls back into the caller.
 *
 * This header compiles as C99 and as C++. */
#ifndef WEXEL_ABI_H
#define WEXEL_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define WEXEL_API
#else
#define WEXEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* WexelToken.kind */
enum {
  WEXEL_TOKEN_GROUP = 0,
  WEXEL_TOKEN_IDENT = 1,
  WEXEL_TOKEN_PUNCT = 2,
  WEXEL_TOKEN_LITERAL = 3,
  WEXEL_TOKEN_TEXT = 4 /* derive output only: source text of call-site trees */
};

/* WexelToken.detail of a group */
enum {
  WEXEL_DELIMITER_PARENTHESIS = 0,
  WEXEL_DELIMITER_BRACE = 1,
  WEXEL_DELIMITER_BRACKET = 2,
  WEXEL_DELIMITER_NONE = 3
};

/* Flag of WexelToken.span in a derive's output: located at the span of the
 * index in the other bits, resolved at the call site. */
#define WEXEL_SPAN_LOCATED 0x80000000u

/* WexelToken.detail of a punct */
enum { WEXEL_SPACING_ALONE = 0, WEXEL_SPACING_JOINT = 1 };

/* One token tree, without its children. */
typedef struct WexelToken {
  uint8_t kind;         /* WEXEL_TOKEN_... */
  uint8_t detail;       /* group: WEXEL_DELIMITER_...; punct: WEXEL_SPACING_...; else 0 */
  uint8_t punct;        /* punct: its ASCII character; else 0 */
  uint8_t reserved;     /* 0 */
  uint32_t span;        /* index into the caller's span table; 0 = call site; see WEXEL_SPAN_LOCATED */
  uint32_t text_offset; /* ident, literal, text: their text in the text buffer; else 0 */
  uint32_t text_len;
  uint32_t group_len; /* group: number of records inside it, at every depth; else 0 */
} WexelToken;

/* A token stream handed to the core. The core only reads it. */
typedef struct WexelInput {
  const WexelToken* tokens;
  size_t token_count;
  const char* text; /* UTF-8; identifier texts include a raw prefix "r#" */
  size_t text_len;
} WexelInput;

/* WexelOutput.status, also the return value of the calls */
enum {
  WEXEL_STATUS_OK = 0,   /* tokens and text hold the result */
  WEXEL_STATUS_ABORT = 1 /* the call failed; message says why */
};

/* Filled by every call, whatever its outcome; release it with
 * wexel_output_free. The records and text are valid until then. A call
 * overwrites every field: pass an output that is empty (zero-initialised
 * or freed), or its earlier contents leak. */
typedef struct WexelOutput {
  int32_t status; /* WEXEL_STATUS_... */
  const WexelToken* tokens;
  size_t token_count;
  const char* text;
  size_t text_len;
  const char* message; /* UTF-8, not NUL-terminated; empty unless status != OK */
  size_t message_len;
  uint32_t line;   /* lex error position of a test entry, 1-based; else 0 */
  uint32_t column; /* in characters, 1-based; else 0 */
  void* storage;   /* owned by the core */
} WexelOutput;

/* wexel_derive's kind */
enum { WEXEL_DERIVE_ENCODE = 0, WEXEL_DERIVE_DECODE = 1, WEXEL_DERIVE_BORROW_DECODE = 2 };

/* Runs one derive on the input stream: the output holds the generated
 * tokens (the impl blocks or a compile_error! invocation), or, when the core
 * aborted or the input records are malformed, an abort message. */
WEXEL_API int32_t wexel_derive(uint32_t kind, const WexelInput* input, WexelOutput* output);

/* Releases what a call put into `output` and resets it to empty. Safe on an
 * output that is already empty or was zero-initialised. */
WEXEL_API void wexel_output_free(WexelOutput* output);

#ifdef __cplusplus
}
#endif

#endif /* WEXEL_ABI_H */
