// A parsed definition split into what a derivation works with: the
// generator, which knows the name, generics and where-clause, the type's
// attributes and its body.
#pragma once

#include <utility>

#include "base/vec.h"
#include "toolkit/src/generate/generator.h"
#include "toolkit/src/parse/attributes.h"
#include "toolkit/src/parse/parse.h"

namespace wexel {

struct ParsedParts {
  Generator generator;
  // The type's own attributes, in source order.
  Vec<Attribute> attributes;
  Body body;
};

// The parts of `parse`, moved out; the visibility is dropped.
inline ParsedParts into_generator(Parse parse) {
  ParsedDefinition parts = std::move(parse).into_parts();
  return ParsedParts{Generator(std::move(parts.name), std::move(parts.generics), std::move(parts.generic_constraints)),
                     std::move(parts.attributes), std::move(parts.body)};
}

}  // namespace wexel
