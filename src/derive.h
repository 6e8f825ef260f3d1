// The impl blocks generated from a model: Encode, Decode and BorrowDecode.
// Each trait's field code is written once, for the one variant of a struct
// and for every variant of an enum alike.
#pragma once

#include "src/model.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/generator.h"

namespace wexel {

// Appends the Encode impl: a struct's fields in declaration order; for an
// enum, `match self` with one arm per variant writing its index as a u32
// and then its fields. A skipped field is not written; a field with a
// function is written by it.
Result<Unit> generate_encode(const Model& model, Generator& generator);

// Appends the Decode impl and then the BorrowDecode impl. Each decodes the
// fields into typed locals, in declaration order, and builds the value from
// them; an enum first reads the index and matches it, and an unknown index
// is an UnexpectedVariant error.
Result<Unit> generate_decode(const Model& model, Generator& generator);

// Appends the BorrowDecode impl alone.
Result<Unit> generate_borrow_decode(const Model& model, Generator& generator);

}  // namespace wexel
