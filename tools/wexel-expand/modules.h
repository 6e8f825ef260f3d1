// Walks the modules of a source file, or of a crate from its root file, and
// lists the struct, enum and union definitions in them with their module
// paths, in the order the compiler meets them: a module's items where the
// module is declared.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tokens/lexer.h"
#include "tokens/token.h"
#include "tools/wexel-expand/items.h"

namespace wexel::cli {

// One source file that was read and lexed.
struct SourceFile {
  // The path as shown in messages: the root's as given, a module file's
  // joined from its directory.
  std::string path;
  SourceMap map;
  TokenStream tokens;
};

// What the walk found, in source order.
struct WalkEvent {
  enum class Kind : uint8_t { Definition, Error, Warning };
  Kind kind;
  // The file the event is in (an index into `Walk::files`).
  size_t file = 0;
  // Definition: the item.
  Item item;
  // Definition: the module path of the item's module relative to the walk's
  // root, with a trailing `::` unless empty (`net::frames::`).
  std::string module;
  // Error and Warning: the message, and where it applies; {0, 0} when the
  // file itself is meant.
  std::string message;
  SourceLocation location;
};

struct Walk {
  std::vector<std::unique_ptr<SourceFile>> files;
  std::vector<WalkEvent> events;
};

// Reads `path` ("-" for standard input) and walks its inline modules. With
// `follow_files`, `path` is a crate root: `mod name;` declarations load their
// files as the compiler does (`name.rs` or `name/mod.rs`, or the `#[path]`
// attribute's file). Never fails: files that cannot be read or lexed and
// modules whose file is missing become Error events. A file that holds macro
// invocations at item position gets one Warning, at the first of them.
Walk walk_modules(const std::string& path, bool follow_files);

}  // namespace wexel::cli
