// Token records of the C ABI described for tests: one line per tree, as
// the compiler bridge splices them in (text records lexed in place).
#pragma once

#include <string>
#include <string_view>
#include "base/vec.h"

#include "abi/abi.h"
#include "abi/abi_records.h"
#include "tokens/lexer.h"

namespace wexel::testing_support {

// The trees records describe, one line per tree with kind, delimiter or
// spacing, text and span; a text record is lexed and described in place, as
// the Rust side splices it in.
inline std::string describe(const TokenRecords& records) {
  std::string out;
  wexel::Vec<size_t> ends;
  for (size_t i = 0; i <= records.tokens.size(); ++i) {
    while (!ends.empty() && ends.back() == i) {
      out += std::string(ends.size() - 1, ' ') + "end\n";
      ends.pop_back();
    }
    if (i == records.tokens.size()) break;
    const WexelToken& t = records.tokens[i];
    std::string_view text(records.text.data() + t.text_offset, t.text_len);
    if (t.kind == WEXEL_TOKEN_TEXT) {
      auto lexed = lex(text);
      if (!lexed) return "text record that does not lex: " + std::string(text);
      TokenRecords inner;
      stream_to_records(*lexed, inner, /*text_runs=*/false);
      std::string lines = describe(inner);
      for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find('\n', start);
        out += std::string(ends.size(), ' ') + lines.substr(start, end + 1 - start);
        start = end + 1;
      }
      continue;
    }
    out += std::string(ends.size(), ' ') + "kind " + std::to_string(t.kind) + " detail " + std::to_string(t.detail) +
           " punct " + std::to_string(t.punct) + " span " + std::to_string(t.span) + " " + std::string(text) + "\n";
    if (t.kind == WEXEL_TOKEN_GROUP) ends.push_back(i + 1 + t.group_len);
  }
  return out;
}

// One letter per record: Group, Ident, Punct, Literal, Text.
inline std::string kinds(const TokenRecords& records) {
  std::string out;
  for (const WexelToken& t : records.tokens) out.push_back("GIPLT"[t.kind]);
  return out;
}

}  // namespace wexel::testing_support
