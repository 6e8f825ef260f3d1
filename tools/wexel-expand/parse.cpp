// `wexel-expand parse FILE...`: parses every top-level struct, enum and
// union of each file as a derive input and prints one line per item:
// `ok KIND NAME`, or `FILE:LINE:COL: error: MESSAGE` at the start of the
// error's span. Exit code 0 when every item parsed, 1 otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "base/abort.h"
#include "tokens/lexer.h"
#include "toolkit/src/parse/parse.h"
#include "tools/wexel-expand/commands.h"
#include "tools/wexel-expand/items.h"

namespace wexel::cli {

namespace {

// Standard output, written in large pieces.
class Output {
 public:
  ~Output() { flush(); }
  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() >= (1u << 16)) flush();
  }
  void flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

bool read_file(const char* path, std::string& out) {
  std::FILE* f = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
  if (f == nullptr) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  const bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  return ok;
}

std::string error_line(const char* path, SourceLocation location, const std::string& message) {
  return std::string(path) + ":" + std::to_string(location.line) + ":" + std::to_string(location.column) +
         ": error: " + message;
}

// Parses one item; false when it failed.
bool parse_item(const char* path, const Item& item, const SourceMap& map, Output& out) {
  try {
    Result<Parse> parsed = Parse::new_(item.tokens);
    if (parsed) {
      out.line(std::string(parsed->is_struct() ? "ok struct " : "ok enum ") + parsed->name().to_string());
      return true;
    }
    const Error& error = parsed.error();
    SourceLocation location = item.location;
    if (error.span()) {
      if (const SourceLocation* found = map.find(*error.span())) location = *found;
    }
    out.line(error_line(path, location, error.to_string()));
  } catch (const InternalAbort& abort) {
    out.line(error_line(path, item.location, "internal error: " + abort.message));
  } catch (const std::exception& e) {
    out.line(error_line(path, item.location, std::string("internal error: ") + e.what()));
  }
  return false;
}

// Parses the items of one file; false when anything failed.
bool parse_file(const char* path, Output& out) {
  std::string text;
  if (!read_file(path, text)) {
    out.flush();
    std::fprintf(stderr, "wexel-expand: cannot read %s: %s\n", path, std::strerror(errno));
    return false;
  }
  SourceMap map;
  auto lexed = lex(text, map);
  if (!lexed) {
    const LexError& e = lexed.error();
    out.line(error_line(path, SourceLocation{e.line, e.column}, e.message));
    return false;
  }
  bool ok = true;
  for (const Item& item : scan_items(*lexed, &map)) ok = parse_item(path, item, map, out) && ok;
  return ok;
}

}  // namespace

int run_parse(int argc, char** argv) {
  if (argc < 1) {
    std::fputs("usage: wexel-expand parse FILE...\n", stderr);
    return 2;
  }
  Output out;
  bool ok = true;
  for (int i = 0; i < argc; ++i) {
    try {
      ok = parse_file(argv[i], out) && ok;
    } catch (const std::exception& e) {
      out.line(error_line(argv[i], SourceLocation{1, 1}, std::string("internal error: ") + e.what()));
      ok = false;
    } catch (const InternalAbort& abort) {
      out.line(error_line(argv[i], SourceLocation{1, 1}, "internal error: " + abort.message));
      ok = false;
    }
  }
  out.flush();
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace wexel::cli
