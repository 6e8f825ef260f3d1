// `wexel-expand tokens FILE`: lexes FILE (or standard input for `-`) and
// prints one line per token-tree event: `ident TEXT`, `punct CHAR joint|alone`,
// `literal TEXT`, `open DELIM` and `close DELIM` (paren, brace, bracket,
// none). A lex error prints `FILE:LINE:COL: error: MESSAGE` on standard
// error and exits with 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tokens/events.h"
#include "tokens/lexer.h"
#include "tokens/token.h"
#include "tokens/unicode.h"
#include "tools/wexel-expand/commands.h"

namespace wexel::cli {

namespace {

// Standard output, written in large pieces.
class Output {
 public:
  ~Output() { flush(); }
  String& buffer() { return buffer_; }
  void maybe_flush() {
    if (buffer_.size() >= (1u << 16)) flush();
  }
  bool flush() {
    bool ok = true;
    if (!buffer_.empty()) ok = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
    buffer_.clear();
    return ok;
  }

 private:
  String buffer_;
};

// Reads the whole file, or standard input for "-". False with errno-style
// reason in `why` on failure.
bool read_input(const char* path, std::string& out, std::string& why) {
  const bool is_stdin = std::strcmp(path, "-") == 0;
  std::FILE* f = is_stdin ? stdin : std::fopen(path, "rb");
  if (f == nullptr) {
    // Windows refuses to open a directory at all; elsewhere reading it fails.
    why = platform::is_directory(String(Str(path))) ? "Is a directory" : std::strerror(errno);
    return false;
  }
  char chunk[1 << 16];
  size_t n;
  errno = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  const bool ok = !std::ferror(f);
  if (!ok) why = errno != 0 ? std::strerror(errno) : "read error";  // a directory gives EISDIR
  if (!is_stdin) std::fclose(f);
  return ok;
}

// The 1-based line and column of the first invalid UTF-8 byte, or line 0
// when the text is valid.
SourceLocation first_invalid_utf8(const std::string& text) {
  uint32_t line = 1;
  uint32_t column = 1;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char32_t c;
    unsigned n = decode_utf8(p, end, &c);
    if (n == 0) return SourceLocation{line, column};
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    p += n;
  }
  return SourceLocation{0, 0};
}

void print_events(const TokenStream& stream, Output& out) {
  append_events(stream, out.buffer(), [&] { out.maybe_flush(); });
}

}  // namespace

int run_tokens(int argc, char** argv) {
  if (argc != 1) {
    std::fputs("usage: wexel-expand tokens FILE\n", stderr);
    return 2;
  }
  const char* path = argv[0];
  std::string text;
  std::string why;
  if (!read_input(path, text, why)) {
    std::fprintf(stderr, "%s: error: cannot read file: %s\n", path, why.c_str());
    return 1;
  }
  SourceLocation bad = first_invalid_utf8(text);
  if (bad.line != 0) {
    std::fprintf(stderr, "%s:%u:%u: error: file is not valid UTF-8\n", path, bad.line, bad.column);
    return 1;
  }
  auto lexed = lex(text);
  if (!lexed) {
    const LexError& e = lexed.error();
    std::fprintf(stderr, "%s:%u:%u: error: %s\n", path, e.line, e.column, e.message.c_str());
    return 1;
  }
  Output out;
  print_events(*lexed, out);
  if (!out.flush() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: error: cannot write output\n", path);
    return 1;
  }
  return 0;
}

}  // namespace wexel::cli
