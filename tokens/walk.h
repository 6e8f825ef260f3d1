// Pre-order walks over nested token streams. The stack of open groups is
// kept on the heap, so that any nesting depth the compiler hands over
// costs memory in proportion, never call stack.
#pragma once

#include <cstddef>
#include <type_traits>
#include "base/vec.h"

#include "tokens/token.h"

namespace wexel {

// Calls `enter(tree, depth)` for every tree of `root` and of its groups'
// streams, in pre-order (depth 0: the trees of `root` itself), and
// `leave(group, depth)` after the last tree of each group entered. An
// `enter` that returns bool decides whether a group's trees are walked
// (false: neither they nor `leave` are visited). `Stream` is TokenStream
// or const TokenStream; the trees are handed out with the same constness.
template <class Stream, class Enter, class Leave>
void walk_trees(Stream& root, Enter&& enter, Leave&& leave) {
  using Tree = std::conditional_t<std::is_const_v<Stream>, const TokenTree, TokenTree>;
  struct Frame {
    Stream* stream;
    size_t next;
    Tree* group;
  };
  Vec<Frame> stack;
  stack.push_back(Frame{&root, 0, nullptr});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.stream->size()) {
      Tree* group = top.group;
      stack.pop_back();
      if (group != nullptr) leave(*group, stack.size() - 1);
      continue;
    }
    Tree& tree = (*top.stream)[top.next++];
    const size_t depth = stack.size() - 1;
    bool descend = true;
    if constexpr (std::is_same_v<decltype(enter(tree, depth)), bool>) {
      descend = enter(tree, depth);
    } else {
      enter(tree, depth);
    }
    // `top` may dangle from here on.
    if (descend && tree.is_group()) stack.push_back(Frame{&tree.as_group().stream(), 0, &tree});
  }
}

template <class Stream, class Enter>
void walk_trees(Stream& root, Enter&& enter) {
  walk_trees(root, enter, [](auto&, size_t) {});
}

// The deepest group nesting in `stream` (0 for a flat stream).
inline size_t max_depth(const TokenStream& stream) {
  size_t deepest = 0;
  walk_trees(stream, [&](const TokenTree& tree, size_t depth) {
    if (tree.is_group() && depth + 1 > deepest) deepest = depth + 1;
  });
  return deepest;
}

}  // namespace wexel
