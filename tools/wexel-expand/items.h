// Finds the struct, enum and union definitions of a lexed module body, the
// inputs a derive could be written on, and the module declarations and
// macro invocations among its items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/token.h"

namespace wexel::cli {

enum class ItemKind : uint8_t { Struct, Enum, Union };

// One struct, enum or union definition.
struct Item {
  ItemKind kind;
  // The item's tokens: outer attributes (doc comments included),
  // visibility, keyword, name, generics, where-clause, body and the
  // closing `;` of a tuple or unit struct.
  TokenStream tokens;
  // Where the item's first token starts; {0, 0} when the file's tokens
  // carry no locations.
  SourceLocation location;
  // The item's tokens are trees [begin, end) of the file's stream.
  size_t begin = 0;
  size_t end = 0;
};

// The struct, enum and union items of `file`, in source order. Every other
// top-level item (functions, impls, modules with their contents, uses,
// macro definitions and invocations, consts, statics, traits, type aliases,
// extern blocks) is passed over, as are inner attributes. `map` resolves
// the tokens' spans; it may be null. Never fails: tokens that start no item
// are skipped one by one.
std::vector<Item> scan_items(const TokenStream& file, const SourceMap* map);

// One item of a module body that `expand` looks at.
struct ModuleEntry {
  enum class Kind : uint8_t {
    Definition,  // a struct, enum or union: `item`
    Module,      // `mod name { .. }` (`body` set) or `mod name;`
    MacroCall,   // `path!(..);`, `path! { .. }`, but not `macro_rules!`
  };
  Kind kind;
  Item item;
  // Module: its name; MacroCall: the macro's path as written (`a::b`).
  std::string name;
  // Module: the outer attributes' bracket groups, in order.
  std::vector<const Group*> attributes;
  // Module: the inline body, or null for `mod name;`.
  const TokenStream* body = nullptr;
  // Module: where the item starts after its outer attributes (as the
  // compiler reports a missing file); MacroCall: where the macro's path
  // starts.
  SourceLocation location;
};

// The definitions, module declarations and macro invocations of the module
// body `body`, in source order; every other item is passed over as by
// `scan_items`. The pointers point into `body`, which must outlive them.
std::vector<ModuleEntry> scan_module(const TokenStream& body, const SourceMap* map);

// The derives of ours that the outer attributes of `item` (a Definition's
// tokens) name, in the order the compiler runs them: every `#[derive(..)]`
// from the top, each list from the left, a path counting by its last segment
// (`wexel::Encode`). Lists inside `#[cfg_attr(PREDICATE, ..)]` count as if
// the predicate held.
std::vector<DeriveKind> named_derives(const TokenStream& item);

}  // namespace wexel::cli
