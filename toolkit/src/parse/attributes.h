// Outer attributes, visibility and the struct/enum keyword of a definition.
#pragma once

#include <cstdint>
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/parse/utils.h"

namespace wexel {

// Where an attribute was found.
enum class AttributeLocation : uint8_t { Container, Variant, Field };

// One captured outer attribute: `#` and its bracket group, kept whole.
struct Attribute {
  AttributeLocation location;
  // The `#` as it appeared in the input.
  Punct punct;
  // The bracket-delimited group after the `#`; its stream is the content.
  // Content that a declarative macro handed over as one `meta` fragment
  // (an invisible group) is unwrapped, so `#[$m]` reads like `#[...]`
  // written out.
  Group tokens;

  // Takes every outer attribute at the cursor, in source order; an empty
  // list, with nothing taken, when none is there. `# #[a]` gives one
  // attribute. Fails on `#` followed by anything but a bracket group or `#`
  // (an inner attribute `#!` included).
  static Result<Vec<Attribute>> try_take(AttributeLocation location, TokenCursor& cursor);
};

enum class Visibility : uint8_t { Inherited, Public };

// Takes a visibility marker at the cursor: `pub`, `pub(crate)`, `pub(self)`,
// `pub(super)`, `pub(in path)`, or a `vis` fragment of a declarative macro
// (an invisible group holding one of those, or nothing). The restriction is
// read over. `pub (u8, u16)` in a tuple field takes only `pub`. Never fails.
Result<Visibility> visibility_try_take(TokenCursor& cursor);

enum class DataType : uint8_t { Struct, Enum };

struct DataTypeAndName {
  DataType kind;
  Ident name;
};

// Takes the `struct`/`enum` keyword and the type's name (each may be wrapped
// alone in a group). Any other keyword, `union` included, fails with
// UnknownDataType at that keyword.
Result<DataTypeAndName> data_type_take(TokenCursor& cursor);

}  // namespace wexel
