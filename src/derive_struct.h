// The impl blocks generated for a struct: Encode, Decode and BorrowDecode.
#pragma once

#include "base/optional.h"
#include <utility>
#include "base/vec.h"

#include "src/attribute.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/parse/body.h"

namespace wexel {

struct DeriveStruct {
  // The struct's fields; absent for a unit struct.
  Optional<Fields> fields;
  // The container settings.
  ContainerAttributes attributes;
  // Whether the struct is `repr(packed)`: its fields may be unaligned, so
  // they are encoded from copies rather than through references.
  bool packed = false;

  // Appends the Encode impl: every field encoded in declaration order.
  Result<Unit> generate_encode(Generator& generator) const;
  // Appends the Decode impl and then, through generate_borrow_decode, the
  // BorrowDecode impl.
  Result<Unit> generate_decode(Generator& generator) const;
  // Appends the BorrowDecode impl.
  Result<Unit> generate_borrow_decode(Generator& generator) const;
};

// Whether the attributes hold a `repr` with `packed` or `packed(N)` among
// its items.
bool has_packed_repr(const Vec<Attribute>& attributes);

}  // namespace wexel
