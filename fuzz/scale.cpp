// Timings of deep and huge derive inputs, each at two sizes, so that the
// growth of the time with the input can be read off: lexing and each of the
// three derives, printed as a table. Prints figures only; it checks that
// every derive produced impl blocks or a compile error, nothing about time.
//
//   wexel_scale [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "abi/abi.h"
#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/render.h"

namespace {

using namespace wexel;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string repeat(const std::string& piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

struct Case {
  const char* name;
  // The input text for size n.
  std::string (*text)(size_t n);
  size_t small;
};

std::string many_fields(size_t n) {
  std::string s = "struct Big<T> {";
  for (size_t i = 0; i < n; ++i) s += " f" + std::to_string(i) + ": Vec<T>,";
  return s + " }";
}

std::string many_variants(size_t n) {
  std::string s = "enum Big {";
  for (size_t i = 0; i < n; ++i) s += " V" + std::to_string(i) + "(u8, u16),";
  return s + " }";
}

std::string deep_type(size_t n) {
  // Within the lexer's nesting limit; the depth is capped at 1000.
  const size_t depth = n > 1000 ? 1000 : n;
  return "struct Deep { a: " + repeat("(", depth) + "u8" + repeat(",)", depth) + " }";
}

std::string doc_comment(size_t n) { return "/// " + std::string(n, 'x') + "\nstruct Doc { a: u8 }"; }

std::string bound_text(size_t n) {
  return "#[wexel(bounds = \"T: Clone" + repeat(" + Copy", n / 2) + "\")] struct Bounded<T> { a: T }";
}

std::string crate_path(size_t n) {
  return "#[wexel(crate = \"" + repeat("::m", n / 2) + "\")] struct Pathed { a: u8, b: u16 }";
}

std::string field_defaults(size_t n) {
  // Default values whose `<` never closes: each is measured to the end of
  // the field list before it is taken as an operator.
  std::string s = "struct Defaults {";
  for (size_t i = 0; i < n; ++i) s += " f" + std::to_string(i) + ": u8 = x::<y,";
  return s + " }";
}

std::string discriminants(size_t n) {
  std::string s = "enum Discriminants {";
  for (size_t i = 0; i < n; ++i) s += " V" + std::to_string(i) + " = x::<y,";
  return s + " }";
}

std::string shadowing_fields(size_t n) {
  // Fields named like the encode arm's `encoder`, which are bound under a
  // fresh name that must avoid every other field's.
  std::string s = "enum Shadow { V {";
  for (size_t i = 0; i < n; ++i) s += " encoder: u8,";
  return s + " } }";
}

std::string generic_params(size_t n) {
  std::string s = "struct Params<";
  for (size_t i = 0; i < n; ++i) s += "T" + std::to_string(i) + ": Clone, ";
  return s + "> { a: u8 }";
}

std::string path_and_fields(size_t n) {
  // A 1500-token library path, repeated for each field.
  std::string s = "#[wexel(crate = \"" + repeat("::m", 500) + "\")] struct Pathed {";
  for (size_t i = 0; i < n; ++i) s += " f" + std::to_string(i) + ": u8,";
  return s + " }";
}

const Case kCases[] = {
    {"named fields", many_fields, 50000},
    {"enum variants", many_variants, 50000},
    {"nesting depth", deep_type, 500},
    {"doc comment bytes", doc_comment, 5000000},
    {"bound tokens", bound_text, 500000},
    {"crate path tokens", crate_path, 2000},
    {"field defaults", field_defaults, 5000},
    {"discriminants", discriminants, 5000},
    {"fields named encoder", shadowing_fields, 5000},
    {"generic parameters", generic_params, 50000},
    {"1500-token path, fields", path_and_fields, 500},
};

const char* outcome(const TokenStream& out) {
  if (out.size() == 3 && out[0].is_ident("compile_error")) return "error";
  // An impl block starts with its attributes.
  if (!out.is_empty() && (out[0].is_ident("impl") || out[0].is_punct('#'))) return "impls";
  return "MALFORMED";
}

// The C ABI with `struct Deep<T: (((..)))> { a: T }`, the bound nested
// `depth` groups deep and copied into the impl header.
void deep_records(size_t depth) {
  std::vector<WexelToken> tokens;
  const char text[] = "structDeepTa";
  auto ident = [&](uint32_t offset, uint32_t len) {
    WexelToken t{};
    t.kind = WEXEL_TOKEN_IDENT;
    t.span = static_cast<uint32_t>(tokens.size() + 1);
    t.text_offset = offset;
    t.text_len = len;
    tokens.push_back(t);
  };
  auto punct = [&](char c) {
    WexelToken t{};
    t.kind = WEXEL_TOKEN_PUNCT;
    t.span = static_cast<uint32_t>(tokens.size() + 1);
    t.punct = static_cast<uint8_t>(c);
    tokens.push_back(t);
  };
  auto group = [&](uint8_t delimiter, size_t len) {
    WexelToken g{};
    g.kind = WEXEL_TOKEN_GROUP;
    g.span = static_cast<uint32_t>(tokens.size() + 1);
    g.detail = delimiter;
    g.group_len = static_cast<uint32_t>(len);
    tokens.push_back(g);
  };
  ident(0, 6);
  ident(6, 4);
  punct('<');
  ident(10, 1);
  punct(':');
  for (size_t i = 0; i < depth; ++i) group(WEXEL_DELIMITER_PARENTHESIS, depth - i - 1);
  punct('>');
  group(WEXEL_DELIMITER_BRACE, 3);
  ident(11, 1);
  punct(':');
  ident(10, 1);
  WexelInput in{tokens.data(), tokens.size(), text, sizeof text - 1};
  double times[3];
  int32_t status[3];
  std::string message;
  for (uint32_t kind = 0; kind < 3; ++kind) {
    WexelOutput out{};
    Clock::time_point start = Clock::now();
    status[kind] = wexel_derive(kind, &in, &out);
    times[kind] = seconds_since(start);
    if (status[kind] != WEXEL_STATUS_OK) message.assign(out.message, out.message_len);
    wexel_output_free(&out);
  }
  std::printf("%-22s %10zu %9s %9.3f %9.3f %9.3f  status %d/%d/%d %s\n", "ABI bound depth", depth, "-", times[0],
              times[1], times[2], status[0], status[1], status[2], message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  std::printf("%-22s %10s %9s %9s %9s %9s  %s\n", "input", "size", "lex s", "Encode s", "Decode s", "Borrow s",
              "outcome");
  for (const Case& c : kCases) {
    for (size_t n : {c.small, c.small * 2}) {
      if (quick) n /= 10;
      std::string text = c.text(n);
      Clock::time_point start = Clock::now();
      auto lexed = lex(text);
      double lex_time = seconds_since(start);
      if (!lexed) {
        std::printf("%-22s %10zu  does not lex: %s\n", c.name, n, lexed.error().message.c_str());
        continue;
      }
      double times[3];
      const char* outcomes[3];
      for (int k = 0; k < 3; ++k) {
        TokenStream input = *lexed;
        start = Clock::now();
        TokenStream out = k == 0   ? derive_encode(std::move(input))
                          : k == 1 ? derive_decode(std::move(input))
                                   : derive_borrow_decode(std::move(input));
        times[k] = seconds_since(start);
        outcomes[k] = outcome(out);
      }
      std::printf("%-22s %10zu %9.3f %9.3f %9.3f %9.3f  %s/%s/%s\n", c.name, n, lex_time, times[0], times[1], times[2],
                  outcomes[0], outcomes[1], outcomes[2]);
    }
  }
  // Within the ABI's nesting limit, and far beyond it.
  for (size_t depth : {size_t{5000}, size_t{9990}, size_t{1000000}}) deep_records(depth);
  return 0;
}
