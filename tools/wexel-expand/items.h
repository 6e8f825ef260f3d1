// Finds the struct, enum and union definitions at the top level of a lexed
// source file, the inputs a derive could be written on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/lexer.h"
#include "host/token.h"

namespace wexel::cli {

enum class ItemKind : uint8_t { Struct, Enum, Union };

// One top-level definition.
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

}  // namespace wexel::cli
