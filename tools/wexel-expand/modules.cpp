#include "tools/wexel-expand/modules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace wexel::cli {

namespace fs = std::filesystem;

namespace {

// Reads the whole file, or standard input for "-". False with the reason in
// `why` on failure.
bool read_input(const std::string& path, std::string& out, std::string& why) {
  const bool is_stdin = path == "-";
  std::FILE* f = is_stdin ? stdin : std::fopen(path.c_str(), "rb");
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

// The value of a string literal's source text (`"a\\b"`, `r#"a"#`), or
// nothing for other literals and escapes no path needs.
std::optional<std::string> string_value(const std::string& source) {
  if (source.size() >= 3 && source[0] == 'r') {
    size_t hashes = source.find('"');
    if (hashes == std::string::npos || hashes < 1) return std::nullopt;
    --hashes;
    const size_t open = hashes + 2;
    if (source.size() < open + 1 + hashes) return std::nullopt;
    return source.substr(open, source.size() - open - 1 - hashes);
  }
  if (source.size() < 2 || source.front() != '"' || source.back() != '"') return std::nullopt;
  std::string value;
  for (size_t i = 1; i + 1 < source.size(); ++i) {
    char c = source[i];
    if (c != '\\') {
      value += c;
      continue;
    }
    if (i + 2 >= source.size()) return std::nullopt;
    switch (source[++i]) {
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case '\'': value += '\''; break;
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case '0': value += '\0'; break;
      case '\n':
        // A line continuation: the line break and the next line's leading
        // whitespace are dropped.
        while (i + 2 < source.size() && std::strchr(" \t\r\n", source[i + 1]) != nullptr) ++i;
        break;
      default: return std::nullopt;
    }
  }
  return value;
}

// Whether an attribute's bracket group starts with the identifier `name`.
bool attribute_is(const Group& attribute, std::string_view name) {
  const TokenStream& t = attribute.stream();
  return !t.is_empty() && t[0].is_ident(name);
}

struct PathAttribute {
  bool present = false;
  std::optional<std::string> value;  // nothing when it is not `path = "..."`
};

// The first `#[path = "..."]` of a module declaration, as the compiler takes it.
PathAttribute path_attribute(const std::vector<const Group*>& attributes) {
  for (const Group* attribute : attributes) {
    if (!attribute_is(*attribute, "path")) continue;
    const TokenStream& t = attribute->stream();
    PathAttribute found{true, std::nullopt};
    if (t.size() == 3 && t[1].is_punct('=') && t[2].is_literal())
      found.value = string_value(t[2].as_literal().to_string());
    return found;
  }
  return PathAttribute{};
}

bool has_cfg(const std::vector<const Group*>& attributes) {
  for (const Group* attribute : attributes) {
    if (attribute_is(*attribute, "cfg")) return true;
  }
  return false;
}

// Where the compiler looks for the files of a module's `mod name;`
// declarations: `dir/name.rs` and `dir/name/mod.rs`, where `dir` is `base`
// followed by `relative` when that is set. `relative` is the module's own
// name for a file `foo.rs` that is not a crate root or `mod.rs` file: its
// submodules live in `foo/`. A `#[path]` is joined to `base` alone.
struct ModuleDir {
  fs::path base;
  std::string relative;

  fs::path owned() const { return relative.empty() ? base : base / relative; }
};

// A module's name in file and directory names: a raw identifier without
// its `r#`.
std::string file_name(const ModuleEntry& module) {
  return module.name.rfind("r#", 0) == 0 ? module.name.substr(2) : module.name;
}

std::string quoted(const fs::path& path) {
  std::string text(1, '`');
  text += path.generic_string();
  text += '`';
  return text;
}

class Walker {
 public:
  explicit Walker(bool follow_files) : follow_files_(follow_files) {}

  Walk run(const std::string& root) {
    std::optional<size_t> file = load(root);
    if (file) push(*file, "", ModuleDir{fs::path(root).parent_path(), ""}, files_[*file]->tokens);
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.entries.size()) {
        stack_.pop_back();
        continue;
      }
      ModuleEntry entry = std::move(top.entries[top.next++]);
      visit(std::move(entry));
    }
    return Walk{std::move(files_), std::move(events_)};
  }

 private:
  // Module paths and directories grow with the nesting; the cap keeps a
  // chain of module files from making them quadratic. Real crates nest a
  // few levels.
  static constexpr size_t kMaxDepth = 1000;

  // The entries of one module body still to visit.
  struct Frame {
    std::vector<ModuleEntry> entries;
    size_t next;
    std::string module;
    size_t file;
    ModuleDir dir;
  };

  void push(size_t file, std::string module, ModuleDir dir, const TokenStream& body) {
    stack_.push_back(Frame{scan_module(body, &files_[file]->map), 0, std::move(module), file, std::move(dir)});
  }

  void event(WalkEvent::Kind kind, size_t file, std::string message, SourceLocation at) {
    WalkEvent e{kind, file, Item{}, "", std::move(message), at};
    events_.push_back(std::move(e));
  }

  // Reads and lexes a file; nothing (after an Error event) when that fails.
  std::optional<size_t> load(const std::string& path) {
    auto source = std::make_unique<SourceFile>();
    source->path = path;
    files_.push_back(std::move(source));
    warned_.push_back(false);
    std::error_code ec;
    fs::path canonical = path == "-" ? fs::path() : fs::weakly_canonical(path, ec);
    canonical_.push_back(ec ? fs::path(path) : canonical);
    const size_t index = files_.size() - 1;
    std::string text, why;
    if (!read_input(path, text, why)) {
      event(WalkEvent::Kind::Error, index, "cannot read file: " + why, SourceLocation{});
      return std::nullopt;
    }
    SourceFile& file = *files_[index];
    auto lexed = lex(text, file.map);
    if (!lexed) {
      event(WalkEvent::Kind::Error, index, lexed.error().message,
            SourceLocation{lexed.error().line, lexed.error().column});
      return std::nullopt;
    }
    file.tokens = std::move(*lexed);
    return index;
  }

  void visit(ModuleEntry entry) {
    const Frame& top = stack_.back();
    const size_t file = top.file;
    switch (entry.kind) {
      case ModuleEntry::Kind::Definition: {
        WalkEvent e{WalkEvent::Kind::Definition, file, std::move(entry.item), top.module, "", SourceLocation{}};
        events_.push_back(std::move(e));
        return;
      }
      case ModuleEntry::Kind::MacroCall:
        if (!warned_[file]) {
          warned_[file] = true;
          event(WalkEvent::Kind::Warning, file,
                "`" + entry.name +
                    "!` and any other macro invoked at item position in this file are not expanded: "
                    "the types they make are not shown",
                entry.location);
        }
        return;
      case ModuleEntry::Kind::Module: break;
    }
    // Without files to load, directories and `#[path]` do not matter.
    if (entry.body == nullptr && !follow_files_) return;
    if (stack_.size() >= kMaxDepth) {
      event(WalkEvent::Kind::Error, file,
            "module `" + entry.name + "` is nested more than " + std::to_string(kMaxDepth) +
                " levels deep; its items are not shown",
            entry.location);
      return;
    }
    PathAttribute path = follow_files_ ? path_attribute(entry.attributes) : PathAttribute{};
    if (path.present && !path.value) {
      event(WalkEvent::Kind::Error, file, "malformed `path` attribute: expected `#[path = \"file\"]`", entry.location);
      return;
    }
    std::string module = top.module + entry.name + "::";
    if (entry.body != nullptr) {
      // An inline module's `#[path]` names its directory.
      ModuleDir dir =
          path.value ? ModuleDir{top.dir.base / *path.value, ""} : ModuleDir{top.dir.owned() / file_name(entry), ""};
      push(file, std::move(module), std::move(dir), *entry.body);
      return;
    }
    std::optional<std::pair<fs::path, ModuleDir>> found = find_module_file(entry, path, top.dir, file);
    if (!found) return;
    const fs::path& module_file = found->first;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(module_file, ec);
    for (const Frame& frame : stack_) {
      if (!ec && canonical_[frame.file] == canonical) {
        std::string chain;
        size_t last = SIZE_MAX;
        for (const Frame& f : stack_) {
          if (f.file == last) continue;
          last = f.file;
          chain += files_[f.file]->path + " -> ";
        }
        event(WalkEvent::Kind::Error, file, "circular modules: " + chain + module_file.generic_string(),
              entry.location);
        return;
      }
    }
    // Shown with '/' on every system, as a crate root given as src/lib.rs.
    if (std::optional<size_t> loaded = load(module_file.generic_string())) {
      push(*loaded, std::move(module), std::move(found->second), files_[*loaded]->tokens);
    }
  }

  // The file of `mod name;` and the directory of its own submodules, or
  // nothing (after an Error event unless a `#[cfg]` may leave the module out).
  std::optional<std::pair<fs::path, ModuleDir>> find_module_file(const ModuleEntry& entry, const PathAttribute& path,
                                                                 const ModuleDir& dir, size_t file) {
    std::error_code ec;
    if (path.value) {
      // Every `#[path]` file is taken as a `mod.rs` file: its submodules
      // are its siblings.
      fs::path target = dir.base / *path.value;
      if (fs::is_regular_file(target, ec)) return std::make_pair(target, ModuleDir{target.parent_path(), ""});
      if (!has_cfg(entry.attributes)) {
        event(WalkEvent::Kind::Error, file, "file not found for module `" + entry.name + "`: no " + quoted(target),
              entry.location);
      }
      return std::nullopt;
    }
    const fs::path owned = dir.owned();
    const std::string name = file_name(entry);
    const fs::path flat = owned / (name + ".rs");
    const fs::path nested = owned / name / "mod.rs";
    const bool has_flat = fs::is_regular_file(flat, ec);
    const bool has_nested = fs::is_regular_file(nested, ec);
    if (has_flat && has_nested) {
      event(WalkEvent::Kind::Error, file,
            "file for module `" + entry.name + "` found at both " + quoted(flat) + " and " + quoted(nested),
            entry.location);
      return std::nullopt;
    }
    if (has_flat) return std::make_pair(flat, ModuleDir{owned, name});
    if (has_nested) return std::make_pair(nested, ModuleDir{owned / name, ""});
    if (!has_cfg(entry.attributes)) {
      event(WalkEvent::Kind::Error, file,
            "file not found for module `" + entry.name + "`: no " + quoted(flat) + " or " + quoted(nested),
            entry.location);
    }
    return std::nullopt;
  }

  bool follow_files_;
  std::vector<std::unique_ptr<SourceFile>> files_;
  std::vector<bool> warned_;
  std::vector<fs::path> canonical_;
  std::vector<WalkEvent> events_;
  std::vector<Frame> stack_;
};

}  // namespace

Walk walk_modules(const std::string& path, bool follow_files) { return Walker(follow_files).run(path); }

}  // namespace wexel::cli
