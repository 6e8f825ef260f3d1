// `wexel-expand expand [--derive TRAIT] [--item PATH]... [--pretty]
//                      (--crate ROOT | FILE...)`
//
// Runs derives on the struct, enum and union definitions of each file, its
// inline modules included, and prints what they generate, each output
// preceded by a comment line `// PATH: Trait`. Without --derive, each item
// gets the derives of ours that its own attributes name, in their order, as
// in a build; with --derive TRAIT every struct, enum and union gets TRAIT.
// PATH is the item's path from the file (`Name`, `inner::Name`); with
// --crate, ROOT is a crate root, `mod name;` declarations load their files
// and PATH starts with `crate::`. --item keeps the items at PATH or in the
// module PATH. Errors are printed as FILE:LINE:COL: error: MESSAGE, at the
// start of the error's span (at the item's first token when the error has
// no span of its own); the exit status is then 1. With --pretty the output
// is formatted by rustfmt when rustfmt is on PATH.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/token.h"
#include "tools/wexel-expand/commands.h"
#include "tools/wexel-expand/items.h"
#include "tools/wexel-expand/modules.h"

namespace wexel::cli {

namespace {

const char kExpandUsage[] =
    "usage: wexel-expand expand [--derive Encode|Decode|BorrowDecode] [--item PATH]... [--pretty]\n"
    "                           (--crate ROOT | FILE...)\n";

// The type name of a struct, enum or union item: the identifier after its
// keyword.
std::string item_name(const TokenStream& tokens) {
  const Vec<TokenTree>& t = tokens.trees();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if ((t[i].is_ident("struct") || t[i].is_ident("enum") || t[i].is_ident("union")) && t[i + 1].is_ident()) {
      return t[i + 1].as_ident().to_string();
    }
  }
  return "?";
}

// The text formatted by `rustfmt --edition 2021` (text on stdin, result on
// stdout), or nothing when it cannot be run or rejects the text. rustfmt
// reads all of its input before it writes.
std::optional<std::string> run_rustfmt(const std::string& text) {
  Optional<platform::ProcessOutput> run = platform::run_process({"rustfmt", "--edition", "2021"}, text);
  if (!run) return std::nullopt;
  // Its messages, as if it wrote to this standard error itself.
  std::fwrite(run->err.data(), 1, run->err.size(), stderr);
  if (run->status != 0) return std::nullopt;
  return std::string(run->out.data(), run->out.size());
}

void report(const std::string& file, const SourceLocation* at, const char* severity, const std::string& message) {
  if (at && at->line != 0) {
    std::fprintf(stderr, "%s:%u:%u: %s: %s\n", file.c_str(), at->line, at->column, severity, message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s: %s\n", file.c_str(), severity, message.c_str());
  }
}

// An item path without a leading `crate::`.
std::string_view relative_path(std::string_view path) {
  if (path.substr(0, 7) == "crate::") path.remove_prefix(7);
  return path;
}

// Whether the item at `path` is `filter` or inside the module `filter`.
bool matches(std::string_view path, std::string_view filter) {
  path = relative_path(path);
  filter = relative_path(filter);
  if (filter == "crate") return true;
  return path == filter || (path.size() > filter.size() && path.substr(0, filter.size()) == filter &&
                            path.substr(filter.size(), 2) == "::");
}

struct Options {
  std::optional<DeriveKind> kind;
  bool pretty = false;
  std::optional<std::string> crate_root;
  std::vector<std::string> files;
  std::vector<std::string> items;
};

// The options, or nothing after a message (exit status 2).
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--pretty") {
      options.pretty = true;
      continue;
    }
    std::string_view option;
    std::string_view value;
    for (std::string_view name : {"--derive", "--item", "--crate"}) {
      if (arg == name) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "wexel-expand: `%s` needs a value\n%s", argv[i], kExpandUsage);
          return std::nullopt;
        }
        option = name;
        value = argv[++i];
      } else if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        option = name;
        value = arg.substr(name.size() + 1);
      }
    }
    if (option.empty()) {
      if (arg.size() > 1 && arg[0] == '-') {
        std::fprintf(stderr, "wexel-expand: unknown option `%s`\n%s", argv[i], kExpandUsage);
        return std::nullopt;
      }
      options.files.emplace_back(arg);
    } else if (option == "--item") {
      options.items.emplace_back(value);
    } else if (option == "--crate") {
      if (options.crate_root) {
        std::fprintf(stderr, "wexel-expand: one --crate at a time\n%s", kExpandUsage);
        return std::nullopt;
      }
      options.crate_root = std::string(value);
    } else if (value == "Encode") {
      options.kind = DeriveKind::Encode;
    } else if (value == "Decode") {
      options.kind = DeriveKind::Decode;
    } else if (value == "BorrowDecode") {
      options.kind = DeriveKind::BorrowDecode;
    } else {
      std::fprintf(stderr, "wexel-expand: unknown derive `%.*s`\n%s", static_cast<int>(value.size()), value.data(),
                   kExpandUsage);
      return std::nullopt;
    }
  }
  if (options.crate_root.has_value() == !options.files.empty()) {
    std::fputs(kExpandUsage, stderr);
    return std::nullopt;
  }
  return options;
}

// Expands the definitions one walk found into `output`; false when anything
// failed. `matched` is set for every --item that matched a definition.
bool expand_walk(const Walk& walk, const Options& options, const std::string& prefix, std::vector<bool>& matched,
                 std::string& output) {
  bool ok = true;
  for (const WalkEvent& event : walk.events) {
    const SourceFile& file = *walk.files[event.file];
    if (event.kind != WalkEvent::Kind::Definition) {
      const bool error = event.kind == WalkEvent::Kind::Error;
      report(file.path, &event.location, error ? "error" : "warning", event.message);
      ok = ok && !error;
      continue;
    }
    const Item& item = event.item;
    const std::string path = prefix + event.module + item_name(item.tokens);
    if (!options.items.empty()) {
      bool keep = false;
      for (size_t k = 0; k < options.items.size(); ++k) {
        if (matches(path, options.items[k])) keep = matched[k] = true;
      }
      if (!keep) continue;
    }
    std::vector<DeriveKind> kinds = options.kind ? std::vector<DeriveKind>{*options.kind} : named_derives(item.tokens);
    for (DeriveKind kind : kinds) {
      Result<TokenStream> expanded = run_derive(kind, item.tokens);
      if (!expanded) {
        // Every error of the derive, the first first.
        const Error& first = expanded.error();
        for (size_t e = 0; e <= first.combined().size(); ++e) {
          const Error& error = e == 0 ? first : first.combined()[e - 1];
          const SourceLocation* at = error.span() ? file.map.find(*error.span()) : nullptr;
          report(file.path, at ? at : &item.location, "error", error.to_string());
        }
        ok = false;
        continue;
      }
      output += "// " + path + ": " + derive_trait_name(kind) + "\n";
      output += to_source(*expanded);
      output += "\n\n";
    }
  }
  return ok;
}

}  // namespace

int run_expand(int argc, char** argv) {
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) return 2;

  bool failed = false;
  std::string output;
  std::vector<bool> matched(options->items.size(), false);
  if (options->crate_root) {
    failed = !expand_walk(walk_modules(*options->crate_root, true), *options, "crate::", matched, output);
  } else {
    for (const std::string& file : options->files) {
      failed = !expand_walk(walk_modules(file, false), *options, "", matched, output) || failed;
    }
  }
  for (size_t k = 0; k < matched.size(); ++k) {
    if (!matched[k]) {
      std::fprintf(stderr, "wexel-expand: no struct, enum or union at `%s`\n", options->items[k].c_str());
      failed = true;
    }
  }

  if (options->pretty && !output.empty()) {
    if (!platform::find_program("rustfmt")) {
      std::fputs("wexel-expand: rustfmt is not on PATH; printing unformatted output\n", stderr);
    } else {
      if (std::optional<std::string> formatted = run_rustfmt(output)) output = std::move(*formatted);
      else std::fputs("wexel-expand: rustfmt failed; printing unformatted output\n", stderr);
    }
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  return failed ? 1 : 0;
}

}  // namespace wexel::cli
