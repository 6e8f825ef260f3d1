// The whole derive pipeline, all three derives, on token streams made from
// arbitrary text that lexes. The first byte chooses how the rest is read:
//   bit 0     0: the rest is the text itself; 1: the rest is choices of the
//             input layer, which writes a struct- or enum-like definition
//   bits 1-4  how often runs of trees are wrapped in invisible groups
//   bit 5     also run every derive through the C ABI
//   bit 6     lex without a source map: every input tree at the call site,
//             as in tokens a macro made from text
// Every derive must end as impl blocks or a compile_error! invocation with
// the properties of derive_checks.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/derive_checks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/input_layer.h"
#include "tokens/lexer.h"

using namespace wexel;
using namespace wexel::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No export files: the pipeline writes one only below this directory.
  unsetenv("CARGO_MANIFEST_DIR");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const uint8_t mode = data[0];
  ByteReader in(data + 1, size - 1);
  const std::string text = (mode & 1) ? definition_text(in) : std::string(in.rest());

  SourceMap map;
  auto lexed = must_not_throw("lex", [&] { return (mode & 64) ? lex(text) : lex(text, map); });
  // Texts that do not lex are the lexer target's business.
  if (!lexed) return -1;
  TokenStream input = std::move(lexed).value();
  // Output spans must be the input's (ids up to the last one handed out) or
  // the call site's (0).
  uint32_t next_span = 1;
  for (uint32_t id : span_ids(input)) next_span = id >= next_span ? id + 1 : next_span;
  wrap_in_invisible_groups(input, (mode >> 1) & 15, hash_bytes(data, size), next_span);

  DeriveCheckOptions options;
  options.input_span_limit = next_span - 1;
  options.through_abi = (mode & 32) != 0;
  check_derives(input, options);
  return 0;
}
