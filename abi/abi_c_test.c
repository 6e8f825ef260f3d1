/* Uses the C ABI from plain C, through nothing but abi/abi.h and the test
 * entries of abi/testing.h: a nested stream survives the round trip through
 * the core, and every kind of failure comes back as an abort status with its
 * message. */
#include <stdio.h>
#include <string.h>

#include "abi/abi.h"
#include "abi/testing.h"

/* Every failed CHECK adds one here and the test goes on, so a single run reports all mismatches;
   main turns the total into the exit status. */
static int failures = 0;

/* The do/while wrapper makes this one statement, so it can be the unbraced body of a for loop. The
   condition is evaluated exactly once, which matters because many checks wrap the very call under
   test. */
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

static WexelToken token(uint8_t kind, uint8_t detail, char punct, uint32_t span, uint32_t offset, uint32_t len,
                        uint32_t group_len) {
  WexelToken t;
  /* Clears `reserved` too, which has no parameter here. */
  memset(&t, 0, sizeof t);
  t.kind = kind;
  t.detail = detail;
  t.punct = (uint8_t)punct;
  t.span = span;
  t.text_offset = offset;
  t.text_len = len;
  t.group_len = group_len;
  return t;
}

/* Offsets are deliberately not compared: the core writes its own text buffer, so only the bytes
   they lead to must agree. The length test comes before memcmp, which therefore reads the same
   number of bytes from both sides. */
static int same_token(const WexelToken* a, const WexelToken* b, const char* a_text, const char* b_text) {
  return a->kind == b->kind && a->detail == b->detail && a->punct == b->punct && a->span == b->span &&
         a->group_len == b->group_len && a->text_len == b->text_len &&
         memcmp(a_text + a->text_offset, b_text + b->text_offset, a->text_len) == 0;
}

/* The ten records carry the distinct spans 1 to 10, so a lost or swapped span shows up as a
   mismatch. */
static void test_roundtrip(void) {
  /* f ( r#x , 'a ) { [ "s" ] } */
  static const char text[] = "fr#xa\"s\"";
  WexelToken tokens[10];
  WexelInput input;
  WexelOutput output;
  size_t i;
  /* Offsets into `text`: f is at 0, r#x at 1 to 3, a at 4 and "s" with its quotes at 5 to 7. */
  tokens[0] = token(WEXEL_TOKEN_IDENT, 0, 0, 1, 0, 1, 0);
  tokens[1] = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_PARENTHESIS, 0, 2, 0, 0, 4);
  tokens[2] = token(WEXEL_TOKEN_IDENT, 0, 0, 3, 1, 3, 0);
  tokens[3] = token(WEXEL_TOKEN_PUNCT, WEXEL_SPACING_ALONE, ',', 4, 0, 0, 0);
  tokens[4] = token(WEXEL_TOKEN_PUNCT, WEXEL_SPACING_JOINT, '\'', 5, 0, 0, 0);
  tokens[5] = token(WEXEL_TOKEN_IDENT, 0, 0, 6, 4, 1, 0);
  /* Lengths count records at every depth: the brace holds records 7, 8 and 9, the bracket 8 and 9,
     the undelimited group just 9. */
  tokens[6] = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_BRACE, 0, 7, 0, 0, 3);
  tokens[7] = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_BRACKET, 0, 8, 0, 0, 2);
  tokens[8] = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_NONE, 0, 9, 0, 0, 1);
  tokens[9] = token(WEXEL_TOKEN_LITERAL, 0, 0, 10, 5, 3, 0);
  input.tokens = tokens;
  input.token_count = 10;
  input.text = text;
  input.text_len = sizeof text - 1;

  memset(&output, 0, sizeof output);
  CHECK(wexel_test_roundtrip(&input, &output) == WEXEL_STATUS_OK);
  CHECK(output.status == WEXEL_STATUS_OK);
  CHECK(output.token_count == 10);
  CHECK(output.message_len == 0);
  /* With any other count the loop would read past the returned records. */
  if (output.token_count == 10) {
    for (i = 0; i < 10; ++i) CHECK(same_token(&tokens[i], &output.tokens[i], text, output.text));
  }
  wexel_output_free(&output);
  CHECK(output.tokens == NULL && output.storage == NULL && output.token_count == 0);
  wexel_output_free(&output); /* freeing twice is harmless */
}

static void test_failures(void) {
  static const char message[] = "invariant \"x\" broken";
  WexelOutput output;
  WexelToken bad;
  WexelInput input;
  uint32_t failure;

  /* Once is enough: each wexel_output_free below zeroes the output again before its next use. */
  memset(&output, 0, sizeof output);
  CHECK(wexel_test_abort(WEXEL_TEST_INTERNAL_ABORT, message, sizeof message - 1, &output) == WEXEL_STATUS_ABORT);
  CHECK(output.status == WEXEL_STATUS_ABORT);
  /* The length is compared first, so memcmp never runs past a shorter message. */
  CHECK(output.message_len == sizeof message - 1 && memcmp(output.message, message, sizeof message - 1) == 0);
  CHECK(output.token_count == 0);
  wexel_output_free(&output);

  for (failure = WEXEL_TEST_BAD_ALLOC; failure <= WEXEL_TEST_FOREIGN; ++failure) {
    CHECK(wexel_test_abort(failure, "", 0, &output) == WEXEL_STATUS_ABORT);
    CHECK(output.message_len > 0);
    wexel_output_free(&output);
  }

  /* A group claiming more records than there are. */
  bad = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_BRACE, 0, 0, 0, 0, 5);
  input.tokens = &bad;
  input.token_count = 1;
  /* A null text is accepted only with length 0; otherwise the null buffer check would fire before
     the group check meant here. With one record, 0 records remain after the group, and 5 > 0
     aborts. */
  input.text = NULL;
  input.text_len = 0;
  CHECK(wexel_derive(WEXEL_DERIVE_ENCODE, &input, &output) == WEXEL_STATUS_ABORT);
  CHECK(output.message_len > 0);
  wexel_output_free(&output);

  CHECK(wexel_derive(WEXEL_DERIVE_ENCODE, NULL, &output) == WEXEL_STATUS_ABORT);
  wexel_output_free(&output);
  /* Returns before the input is looked at, and leaves nothing to free. */
  CHECK(wexel_derive(WEXEL_DERIVE_ENCODE, &input, NULL) == WEXEL_STATUS_ABORT);
}

static void test_located_output(void) {
  /* struct S { a : u8 }, spans 1 to 6: the field's name has span 4. */
  static const char text[] = "structSau8";
  WexelToken tokens[6];
  WexelInput input;
  WexelOutput output;
  size_t i, located = 0, own = 0, other = 0;
  tokens[0] = token(WEXEL_TOKEN_IDENT, 0, 0, 1, 0, 6, 0);
  tokens[1] = token(WEXEL_TOKEN_IDENT, 0, 0, 2, 6, 1, 0);
  tokens[2] = token(WEXEL_TOKEN_GROUP, WEXEL_DELIMITER_BRACE, 0, 3, 0, 0, 3);
  tokens[3] = token(WEXEL_TOKEN_IDENT, 0, 0, 4, 7, 1, 0);
  tokens[4] = token(WEXEL_TOKEN_PUNCT, WEXEL_SPACING_ALONE, ':', 5, 0, 0, 0);
  tokens[5] = token(WEXEL_TOKEN_IDENT, 0, 0, 6, 8, 2, 0);
  input.tokens = tokens;
  input.token_count = 6;
  input.text = text;
  input.text_len = sizeof text - 1;

  memset(&output, 0, sizeof output);
  CHECK(wexel_derive(WEXEL_DERIVE_ENCODE, &input, &output) == WEXEL_STATUS_OK);
  /* The field's statement is located at the field's name (records with the
   * flag, never text runs), which it accesses through that very token. */
  for (i = 0; i < output.token_count; ++i) {
    uint32_t span = output.tokens[i].span;
    /* For the field's name this is 0x80000004. */
    if (span == (4u | WEXEL_SPAN_LOCATED)) ++located;
    else if (span == 4u) ++own;
    else if (span != 0 && span != 2u) ++other;
  }
  CHECK(located > 5);
  CHECK(own == 1);
  CHECK(other == 0);
  wexel_output_free(&output);
}

int main(void) {
  test_roundtrip();
  test_failures();
  test_located_output();
  if (failures != 0) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  return 0;
}
