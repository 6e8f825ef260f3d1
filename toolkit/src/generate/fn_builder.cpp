/*
 * Collects the parts of one function and renders them into the parent impl block. The setters only
 * store what they are given; texts are lexed when `body` calls `render_signature`, so a malformed
 * one is reported there and not where it was set. Signature and body grow in separate streams that
 * reach the parent together, as the last step.
 */
#include "toolkit/src/generate/fn_builder.h"

namespace wexel {

FnBuilder& FnBuilder::with_generic_deps(String name, Vec<LocatedText> bounds) {
  generics_.emplace_back(std::move(name), std::move(bounds));
  return *this;
}

FnBuilder& FnBuilder::set_self_arg(FnSelfArg self_arg) {
  self_arg_ = self_arg;
  return *this;
}

FnBuilder& FnBuilder::with_arg(String name, String type_text) {
  args_.emplace_back(std::move(name), std::move(type_text));
  return *this;
}

FnBuilder& FnBuilder::set_return_type(LocatedText type_text) {
  return_type_ = std::move(type_text);
  return *this;
}

Result<Unit> FnBuilder::body(FunctionRef<Result<Unit>(StreamBuilder&)> fill) {
  WEXEL_TRY_ASSIGN(StreamBuilder signature, render_signature());
  StreamBuilder body_builder;
  WEXEL_TRY(fill(body_builder));
  // Both streams are complete at this point; the early returns above leave before the parent is
  // touched.
  parent_->push_function(signature.take_stream(), body_builder.take_stream());
  return Unit{};
}

namespace {

// Writes the self argument's tokens; false for none.
bool append_self_arg(StreamBuilder& out, FnSelfArg self_arg) {
  switch (self_arg) {
    case FnSelfArg::None: return false;
    case FnSelfArg::TakeSelf: out.ident_str("self"); return true;
    case FnSelfArg::MutTakeSelf: out.ident_str("mut").ident_str("self"); return true;
    case FnSelfArg::RefSelf: out.punct('&').ident_str("self"); return true;
    case FnSelfArg::MutSelf: out.punct('&').ident_str("mut").ident_str("self"); return true;
  }
  return false;
}

}  // namespace

Result<StreamBuilder> FnBuilder::render_signature() const {
  StreamBuilder out;
  out.ident_str("fn").ident_str(name_);
  if (!generics_.empty()) {
    out.punct('<');
    for (size_t i = 0; i < generics_.size(); ++i) {
      if (i > 0) out.punct(',');
      const auto& [name, bounds] = generics_[i];
      out.ident_str(name);
      for (size_t j = 0; j < bounds.size(); ++j) {
        // A colon opens the bounds and a plus joins them: `T` with `A` and `B<u8>` gives `T: A +
        // B<u8>`. Without bounds neither is written.
        out.punct(j == 0 ? ':' : '+');
        WEXEL_TRY(push_located(out, bounds[j]));
      }
    }
    out.punct('>');
  }
  WEXEL_TRY(out.group(Delimiter::Parenthesis, [&](StreamBuilder& params) -> Result<Unit> {
    // The comma is written even when no argument follows, giving `(&self,)`, which Rust accepts.
    // The loop then only has to separate the arguments from each other.
    if (append_self_arg(params, self_arg_)) params.punct(',');
    for (size_t i = 0; i < args_.size(); ++i) {
      if (i > 0) params.punct(',');
      WEXEL_TRY(params.push_parsed(args_[i].first));
      params.punct(':');
      WEXEL_TRY(params.push_parsed(args_[i].second));
    }
    return Unit{};
  }));
  if (return_type_) {
    out.puncts("->");
    WEXEL_TRY(push_located(out, *return_type_));
  }
  return out;
}

}  // namespace wexel
