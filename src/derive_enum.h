// The impl blocks generated for an enum: Encode, Decode and BorrowDecode.
//
// A variant is written as its index as a u32, followed by its fields in
// declaration order. The index is the variant's `index` setting, else its
// position in the declaration (0, 1, ...); explicit discriminants never
// change it.
#pragma once

#include <cstdint>
#include "base/optional.h"
#include "base/string.h"
#include <utility>
#include "base/vec.h"

#include "src/attribute.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/stream/stream_builder.h"
#include "toolkit/src/parse/body.h"

namespace wexel {

class DeriveEnum {
 public:
  DeriveEnum(Vec<EnumVariant> variants, ContainerAttributes attributes)
      : variants(std::move(variants)), attributes(std::move(attributes)) {}

  // One variant with its index token.
  struct IndexedVariant {
    // The variant's index as a u32-suffixed literal: 0u32, 1u32, ...
    Literal index;
    const EnumVariant* variant;
    // The index: the variant's `index` setting, else its position.
    uint32_t value;
    // The literal of the `index` setting, when there is one.
    Optional<Literal> tag;
  };

  // Every variant with its index, in declaration order. Encode, Decode,
  // BorrowDecode and the unexpected-variant arm all number the variants
  // through this, so that what is written is what is read back. Fails on a
  // variant's settings, or at the second of two variants with one index.
  Result<Vec<IndexedVariant>> indexed_variants() const;

  // Appends the Encode impl: `match self`, one arm per variant writing its
  // index and then its fields.
  Result<Unit> generate_encode(Generator& generator) const;
  // Appends the Decode impl and then, through generate_borrow_decode, the
  // BorrowDecode impl. When the Decode part fails, nothing else is tried.
  Result<Unit> generate_decode(Generator& generator) const;
  // Appends the BorrowDecode impl.
  Result<Unit> generate_borrow_decode(Generator& generator) const;

  // Appends to `match_body` the catch-all arm of the decode match, which
  // reports the read index as an unexpected variant of `enum_name`. The
  // allowed indexes are given as a range when no variant has an explicit
  // discriminant or index, else as the list of all indexes. The enum must have at
  // least one variant.
  Result<Unit> invalid_variant_case(const String& enum_name, StreamBuilder& match_body) const;

  // The enum's variants, in declaration order.
  Vec<EnumVariant> variants;
  // The container settings.
  ContainerAttributes attributes;
};

}  // namespace wexel
