// The description of one function of an impl block: name, generic
// parameters with inline bounds, self argument, arguments and return type.
// `body` writes it into the impl block.
#pragma once

#include <cstdint>
#include <utility>
#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

#include "tokens/token.h"
#include "toolkit/src/error/error.h"
#include "toolkit/src/generate/impl_for.h"
#include "toolkit/src/stream/located_template.h"
#include "toolkit/src/stream/stream_builder.h"

namespace wexel {

// How a function takes `self`.
enum class FnSelfArg : uint8_t {
  None,         // no self argument
  TakeSelf,     // self
  MutTakeSelf,  // mut self
  RefSelf,      // &self
  MutSelf,      // &mut self
};

class FnBuilder {
 public:
  FnBuilder(ImplFor& parent, String name) : parent_(&parent), name_(std::move(name)) {}

  // Appends the generic parameter `name` with its bounds (texts).
  FnBuilder& with_generic_deps(String name, Vec<LocatedText> bounds);
  FnBuilder& set_self_arg(FnSelfArg self_arg);
  // Appends the argument `name: type_text`.
  FnBuilder& with_arg(String name, String type_text);
  // Sets the return type, replacing an earlier one.
  FnBuilder& set_return_type(LocatedText type_text);

  // Writes the signature, then runs `fill` on an empty builder for the body,
  // and adds both to the impl block. Any failure (a text of the signature
  // that does not lex, or the fill's error) adds nothing; `fill` does not run
  // when the signature fails.
  Result<Unit> body(FunctionRef<Result<Unit>(StreamBuilder&)> fill);

 private:
  Result<StreamBuilder> render_signature() const;

  ImplFor* parent_;
  String name_;
  Vec<std::pair<String, Vec<LocatedText>>> generics_;
  FnSelfArg self_arg_ = FnSelfArg::None;
  Vec<std::pair<String, String>> args_;
  Optional<LocatedText> return_type_;
};

}  // namespace wexel
