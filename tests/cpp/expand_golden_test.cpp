// Golden expansion files: for every tests/expand/NAME.rs and every derive,
// `wexel-expand expand --derive TRAIT NAME.rs` must print what
// NAME.TRAIT.expanded holds (compared token for token) and, when the derive
// fails, exactly what NAME.TRAIT.stderr holds, with exit status 1.
//
// The fixture crate in tests/expand_crate is expanded the same way, for each
// case of kCrateCases, into tests/expand_crate/CASE.expanded and CASE.stderr.
// In both, the `// PATH: Trait` header lines must match as well as the tokens.
//
// WEXEL_UPDATE_GOLDEN=1 rewrites the expectations from the current output
// instead of comparing, laid out one statement a line. The layout changes
// only whitespace, so that the files hold exactly the generated tokens
// (rustfmt would drop an empty `where` and add trailing commas).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/optional.h"
#include "base/vec.h"

#include "tests/cpp/test_files.h"
#include "tests/cpp/token_compare.h"

namespace wexel {
namespace {

const std::string kDir = std::string(WEXEL_SOURCE_DIR) + "/tests/expand";
const std::string kCrateDir = std::string(WEXEL_SOURCE_DIR) + "/tests/expand_crate";
const char* const kTraits[] = {"Encode", "Decode", "BorrowDecode"};

struct CrateCase {
  const char* name;
  const char* arguments;
  int status;
};
// The union in src/net/wire.rs fails every run that reaches it; the crate
// root alone, as a plain file, holds no union.
const CrateCase kCrateCases[] = {
    {"crate", "--crate src/lib.rs", 1},
    {"crate.Encode", "--derive Encode --crate src/lib.rs", 1},
    {"lib_file", "src/lib.rs", 0},
};

using testing_support::read_file;

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// The input names (NAME of NAME.rs), sorted.
wexel::Vec<std::string> golden_inputs() {
  wexel::Vec<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(kDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".rs") == 0)
      names.push_back(file.substr(0, file.size() - 3));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Source text of `stream` that lexes back to the same trees, with a line
// break after every `;`, every `,` outside angle brackets and every brace
// group inside braces.
class Layout {
 public:
  std::string text(const TokenStream& stream) {
    out_.clear();
    put(stream, 0, false);
    while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\n')) out_.pop_back();
    return out_;
  }

 private:
  static constexpr size_t kMaxDepth = 64;

  static bool is_keyword(const TokenTree& tree) {
    static const char* const kKeywords[] = {"impl",  "for", "as",   "where", "mut", "dyn",   "let",    "return", "in",
                                            "match", "if",  "else", "move",  "ref", "const", "static", "type",   "pub"};
    if (!tree.is_ident()) return false;
    for (const char* k : kKeywords) {
      if (tree.as_ident().to_string() == k) return true;
    }
    return false;
  }

  static bool is_joint(const TokenTree* tree, char c) {
    return tree && tree->is_punct(c) && tree->as_punct().spacing() == Spacing::Joint;
  }

  // Starts a new line at `depth`, unless the current line is still empty.
  void newline(size_t depth) {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    out_.append(depth * 4, ' ');
    fresh_ = true;
  }

  // Whether a space goes between the previous tree and `next`. Two puncts
  // of which the first is Alone always get one, so no spacing changes where
  // it could matter.
  bool space_before(const TokenTree& next) const {
    if (fresh_ || !prev_) return false;
    const TokenTree& p = *prev_;
    if (next.is_punct(',') || next.is_punct(';')) return false;
    if (next.is_punct('?') || next.is_punct('.')) return p.is_punct() && p.as_punct().spacing() == Spacing::Alone;
    if (p.is_punct()) {
      char c = p.as_punct().as_char();
      if (p.as_punct().spacing() == Spacing::Joint) return !next.is_punct() && c != '\'';
      if (next.is_punct()) {
        char n = next.as_punct().as_char();
        return !(((c == '&' || c == '<') && (n == ':' || n == '\'')) || (c == '>' && n == '>'));
      }
      if (c == ':' && is_joint(prev_prev_, ':')) return false;
      if (c == '&' || c == '#' || c == '.' || c == '<' || c == '!') return false;
      if (c == '>' && next.is_group() && next.as_group().delimiter() != Delimiter::Brace) return false;
      return true;
    }
    if (next.is_punct()) {
      char n = next.as_punct().as_char();
      if (n == '<' || n == '>') return false;
      if (n == ':') return next.as_punct().spacing() == Spacing::Joint && is_keyword(p);
      return true;
    }
    if (next.is_group() && next.as_group().delimiter() != Delimiter::Brace) return is_keyword(p);
    return true;
  }

  void emit(const TokenTree& tree) {
    prev_prev_ = prev_;
    prev_ = &tree;
  }

  void put(const TokenStream& stream, size_t depth, bool in_braces) {
    int angles = 0;
    for (const TokenTree& tree : stream) {
      if (space_before(tree)) out_ += ' ';
      fresh_ = false;
      if (tree.is_group()) {
        const Group& g = tree.as_group();
        const TokenStream& inner = g.stream();
        const char* delimiters = g.delimiter() == Delimiter::Brace         ? "{}"
                                 : g.delimiter() == Delimiter::Parenthesis ? "()"
                                 : g.delimiter() == Delimiter::Bracket     ? "[]"
                                                                           : "";
        if (nesting_ >= kMaxDepth) {
          // Deeper than any generated code goes: the rest on one line.
          out_ += delimiters[0] ? std::string(1, delimiters[0]) + to_source(inner) + delimiters[1] : to_source(inner);
          emit(tree);
          continue;
        }
        bool block = g.delimiter() == Delimiter::Brace && !inner.is_empty();
        if (*delimiters) out_ += delimiters[0];
        prev_ = prev_prev_ = nullptr;
        fresh_ = true;
        if (block) newline(depth + 1);
        ++nesting_;
        put(inner, block ? depth + 1 : depth, block);
        --nesting_;
        if (block) newline(depth);
        fresh_ = false;
        if (*delimiters) out_ += delimiters[1];
        emit(tree);
        if (g.delimiter() == Delimiter::Brace && depth == 0) {
          out_ += "\n\n";
          fresh_ = true;
        } else if (g.delimiter() == Delimiter::Brace && in_braces) {
          newline(depth);
        }
        continue;
      }
      if (tree.is_ident()) out_ += tree.as_ident().to_string();
      else if (tree.is_literal()) out_ += tree.as_literal().to_string();
      else out_ += tree.as_punct().as_char();
      if (tree.is_punct('<')) ++angles;
      if (tree.is_punct('>') && !is_joint(prev_, '-') && angles > 0) --angles;
      emit(tree);
      if (in_braces && (tree.is_punct(';') || (tree.is_punct(',') && angles == 0))) newline(depth);
    }
  }

  std::string out_;
  const TokenTree* prev_ = nullptr;
  const TokenTree* prev_prev_ = nullptr;
  bool fresh_ = true;
  // Groups entered so far; bounds the recursion.
  size_t nesting_ = 0;
};

// The tool's output laid out for a golden file: the `// Name: Trait` lines
// kept, every item's tokens laid out.
std::string lay_out_output(const std::string& output) {
  std::string result;
  size_t pos = 0;
  while (pos < output.size()) {
    size_t next = output.find("\n// ", pos);
    std::string chunk = output.substr(pos, next == std::string::npos ? std::string::npos : next + 1 - pos);
    pos = next == std::string::npos ? output.size() : next + 1;
    size_t line_end = chunk.find('\n');
    if (chunk.compare(0, 3, "// ") == 0 && line_end != std::string::npos) {
      result += chunk.substr(0, line_end + 1);
      chunk = chunk.substr(line_end + 1);
    }
    auto lexed = lex(chunk);
    if (!lexed) return output;
    result += Layout().text(*lexed);
    result += "\n\n";
  }
  while (result.size() > 1 && result[result.size() - 1] == '\n' && result[result.size() - 2] == '\n') result.pop_back();
  return result;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `wexel-expand expand ARGUMENTS` in `dir`, so that messages name
// files relative to it.
ToolRun expand_in(const std::string& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = arguments;
  argv.insert(argv.begin(), "expand");
  testing_support::ProgramRun done = testing_support::run_program(WEXEL_EXPAND_PATH, argv, dir);
  ToolRun run;
  run.status = done.status;
  run.out = std::move(done.out);
  run.err = std::move(done.err);
  return run;
}

// Runs one derive on NAME.rs in the golden directory.
ToolRun expand(const std::string& name, const char* trait) {
  return expand_in(kDir, {"--derive", trait, name + ".rs"});
}

// The `// ` comment lines of an output: the item headers.
wexel::Vec<std::string> headers(const std::string& text) {
  wexel::Vec<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, 3, "// ") == 0) lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Rewrites the expectations at `base` from `run`.
void update_golden(const std::string& base, const ToolRun& run, bool keep_stderr) {
  std::string laid_out = lay_out_output(run.out);
  // The layout must not change a single token.
  auto before = lex(run.out);
  auto after = lex(laid_out);
  ASSERT_TRUE(before.has_value() && after.has_value());
  EXPECT_TRUE(testing_support::tokens_equal(*after, *before));
  EXPECT_EQ(headers(laid_out), headers(run.out));
  EXPECT_TRUE(write_file(base + ".expanded", laid_out));
  if (keep_stderr) EXPECT_TRUE(write_file(base + ".stderr", run.err));
  else std::remove((base + ".stderr").c_str());
}

// Compares `run` with the expected output at `base` (tokens and headers)
// and, when `base`.stderr exists, with the expected messages.
void expect_golden(const std::string& base, const ToolRun& run) {
  wexel::Optional<std::string> expected = read_file(base + ".expanded");
  ASSERT_TRUE(expected.has_value()) << "missing " << base << ".expanded (run with WEXEL_UPDATE_GOLDEN=1)";
  auto actual_tokens = lex(run.out);
  ASSERT_TRUE(actual_tokens.has_value()) << "output does not lex:\n" << run.out;
  EXPECT_TRUE(testing_support::tokens_match(*actual_tokens, *expected));
  EXPECT_EQ(headers(run.out), headers(*expected));
  EXPECT_EQ(run.err, read_file(base + ".stderr").value_or(""));
}

bool updating() {
  const char* update = std::getenv("WEXEL_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, Expansion) {
  const std::string& name = GetParam();
  for (const char* trait : kTraits) {
    SCOPED_TRACE(name + ".rs, derive " + trait);
    std::string base = kDir + "/" + name + "." + trait;
    ToolRun run = expand(name, trait);
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "status " << run.status << "\n" << run.err;

    if (updating()) {
      update_golden(base, run, run.status != 0);
      continue;
    }
    expect_golden(base, run);
    EXPECT_EQ(run.status, read_file(base + ".stderr") ? 1 : 0) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Expand, Golden, ::testing::ValuesIn(golden_inputs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string id = info.param;
                           for (char& c : id) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return id;
                         });

TEST(Golden, InputsExist) { EXPECT_FALSE(golden_inputs().empty()) << "no inputs in " << kDir; }

class CrateGolden : public ::testing::TestWithParam<CrateCase> {};

TEST_P(CrateGolden, Expansion) {
  const CrateCase& c = GetParam();
  const std::string base = kCrateDir + "/" + c.name;
  ToolRun run = expand_in(kCrateDir, testing_support::words_of(c.arguments));
  EXPECT_EQ(run.status, c.status) << run.err;
  if (updating()) {
    update_golden(base, run, !run.err.empty());
    return;
  }
  expect_golden(base, run);
}

INSTANTIATE_TEST_SUITE_P(Expand, CrateGolden, ::testing::ValuesIn(kCrateCases),
                         [](const ::testing::TestParamInfo<CrateCase>& info) {
                           std::string id = info.param.name;
                           for (char& c : id) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return id;
                         });

}  // namespace
}  // namespace wexel
