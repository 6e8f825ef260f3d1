// `wexel-expand expand --derive Encode|Decode|BorrowDecode [--pretty] FILE...`
//
// Runs one derive on every top-level struct and enum of each file and prints
// what it generates, each item preceded by a comment line `// Name: Trait`.
// Errors are printed as FILE:LINE:COL: error: MESSAGE, at the start of the
// error's span (at the item's first token when the error has no span of its
// own); the exit status is then 1. With --pretty the output is formatted by
// rustfmt when rustfmt is on PATH.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/lexer.h"
#include "host/render.h"
#include "host/token.h"
#include "src/lib.h"
#include "tools/wexel-expand/commands.h"
#include "tools/wexel-expand/items.h"

extern char** environ;

namespace wexel::cli {

namespace {

const char kExpandUsage[] = "usage: wexel-expand expand --derive Encode|Decode|BorrowDecode [--pretty] FILE...\n";

bool read_all(std::FILE* file, std::string& out) {
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) out.append(buf, n);
  return !std::ferror(file);
}

std::optional<std::string> read_input(const char* path) {
  std::string text;
  if (std::strcmp(path, "-") == 0) {
    if (!read_all(stdin, text)) return std::nullopt;
    return text;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return std::nullopt;
  bool ok = read_all(file, text);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return text;
}

// The type name of a struct or enum item: the identifier after its keyword.
std::string item_name(const TokenStream& tokens) {
  const std::vector<TokenTree>& t = tokens.trees();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if ((t[i].is_ident("struct") || t[i].is_ident("enum")) && t[i + 1].is_ident()) {
      return t[i + 1].as_ident().to_string();
    }
  }
  return "?";
}

bool find_on_path(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (true) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
    candidate += '/';
    candidate += program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// The text formatted by `rustfmt --edition 2021` (text on stdin, result on
// stdout), or nothing when it cannot be run or rejects the text.
std::optional<std::string> run_rustfmt(const std::string& text) {
  int in[2], out[2];
  if (::pipe(in) != 0) return std::nullopt;
  if (::pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char arg0[] = "rustfmt", arg1[] = "--edition", arg2[] = "2021";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid;
  int spawned = posix_spawnp(&pid, "rustfmt", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return std::nullopt;
  }
  // rustfmt reads all of its input before it writes, so writing everything
  // first cannot deadlock.
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(in[1], text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(in[1]);
  std::string formatted;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) formatted.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return std::nullopt;
  if (written < text.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return formatted;
}

void report(const char* file, const SourceLocation* at, const std::string& message) {
  if (at) std::fprintf(stderr, "%s:%u:%u: error: %s\n", file, at->line, at->column, message.c_str());
  else std::fprintf(stderr, "%s: error: %s\n", file, message.c_str());
}

}  // namespace

int run_expand(int argc, char** argv) {
  std::optional<DeriveKind> kind;
  bool pretty = false;
  std::vector<const char*> files;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--pretty") {
      pretty = true;
      continue;
    }
    if (arg == "--derive") {
      if (i + 1 >= argc) {
        std::fputs(kExpandUsage, stderr);
        return 2;
      }
      value = argv[++i];
    } else if (arg.substr(0, 9) == "--derive=") {
      value = arg.substr(9);
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "wexel-expand: unknown option `%s`\n%s", argv[i], kExpandUsage);
      return 2;
    } else {
      files.push_back(argv[i]);
      continue;
    }
    if (value == "Encode") kind = DeriveKind::Encode;
    else if (value == "Decode") kind = DeriveKind::Decode;
    else if (value == "BorrowDecode") kind = DeriveKind::BorrowDecode;
    else {
      std::fprintf(stderr, "wexel-expand: unknown derive `%.*s`\n%s", static_cast<int>(value.size()), value.data(),
                   kExpandUsage);
      return 2;
    }
  }
  if (!kind || files.empty()) {
    std::fputs(kExpandUsage, stderr);
    return 2;
  }

  bool failed = false;
  std::string output;
  for (const char* file : files) {
    std::optional<std::string> text = read_input(file);
    if (!text) {
      std::fprintf(stderr, "wexel-expand: cannot read `%s`\n", file);
      failed = true;
      continue;
    }
    SourceMap map;
    auto lexed = lex(*text, map);
    if (!lexed) {
      SourceLocation at{lexed.error().line, lexed.error().column};
      report(file, &at, lexed.error().message);
      failed = true;
      continue;
    }
    for (Item& item : scan_items(*lexed, &map)) {
      if (item.kind == ItemKind::Union) continue;
      std::string name = item_name(item.tokens);
      Result<TokenStream> expanded = run_derive(*kind, std::move(item.tokens));
      if (!expanded) {
        const Error& error = expanded.error();
        const SourceLocation* at = error.span() ? map.find(*error.span()) : nullptr;
        report(file, at ? at : &item.location, error.to_string());
        failed = true;
        continue;
      }
      output += "// " + name + ": " + derive_trait_name(*kind) + "\n";
      output += to_source(*expanded);
      output += "\n\n";
    }
  }

  if (pretty && !output.empty()) {
    if (!find_on_path("rustfmt")) {
      std::fputs("wexel-expand: rustfmt is not on PATH; printing unformatted output\n", stderr);
    } else {
      ::signal(SIGPIPE, SIG_IGN);
      if (std::optional<std::string> formatted = run_rustfmt(output)) output = std::move(*formatted);
      else std::fputs("wexel-expand: rustfmt failed; printing unformatted output\n", stderr);
    }
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  return failed ? 1 : 0;
}

}  // namespace wexel::cli
