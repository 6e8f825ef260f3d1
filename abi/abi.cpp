// The C entry points: token records in, the core's token model in between,
// token records out, with the derives of src/ run in between. Every entry
// catches every exception, so that nothing thrown by the core ever reaches
// the (Rust) caller.
#include "abi/abi.h"

#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include "base/string.h"
#include "base/vec.h"

#include "abi/abi_records.h"
#include "base/abort.h"
#include "base/inline.h"
#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/token.h"

// The Rust side declares the same layout and checks the same size.
static_assert(sizeof(WexelToken) == 20);

namespace wexel {
namespace {

using Storage = EntryStorage;

// Owns a Storage until it is handed to an output.
class StorageOwner {
 public:
  StorageOwner() : storage_(new Storage()) {}
  StorageOwner(const StorageOwner&) = delete;
  StorageOwner& operator=(const StorageOwner&) = delete;
  ~StorageOwner() { delete storage_; }
  Storage& operator*() const { return *storage_; }
  Storage* operator->() const { return storage_; }
  Storage* release() {
    Storage* storage = storage_;
    storage_ = nullptr;
    return storage;
  }

 private:
  Storage* storage_;
};

constexpr char kOutOfMemory[] = "the derive core ran out of memory";
constexpr char kUnknownException[] = "the derive core failed with an unknown exception";

void clear(WexelOutput* output) { std::memset(output, 0, sizeof *output); }

void publish(WexelOutput* output, Storage* storage, int32_t status) {
  output->status = status;
  output->tokens = storage->tokens.data();
  output->token_count = storage->tokens.size();
  output->text = storage->text.data();
  output->text_len = storage->text.size();
  output->message = storage->message.data();
  output->message_len = storage->message.size();
  output->storage = storage;
}

// An abort whose message needs no allocation (the out-of-memory case).
int32_t fail_static(WexelOutput* output, const char* message) {
  clear(output);
  output->status = WEXEL_STATUS_ABORT;
  output->message = message;
  output->message_len = std::strlen(message);
  return WEXEL_STATUS_ABORT;
}

int32_t fail(WexelOutput* output, Str message) noexcept {
  try {
    StorageOwner storage;
    storage->message.assign(message);
    clear(output);
    publish(output, storage.release(), WEXEL_STATUS_ABORT);
    return WEXEL_STATUS_ABORT;
  } catch (...) {
    return fail_static(output, kOutOfMemory);
  }
}

// Runs `body(storage, output)`, which fills the storage and returns the
// status, and turns whatever it throws into an abort.
template <class Body>
int32_t guarded(WexelOutput* output, Body&& body) noexcept {
  if (output == nullptr) return WEXEL_STATUS_ABORT;
  clear(output);
  try {
    StorageOwner storage;
    int32_t status = body(*storage, *output);
    publish(output, storage.release(), status);
    return status;
  } catch (const InternalAbort& abort) {
    return fail(output, abort.message);
  } catch (const std::bad_alloc&) {
    return fail_static(output, kOutOfMemory);
  } catch (const std::exception& e) {
    Str what = e.what();
    try {
      return fail(output, "the derive core failed: " + String(what));
    } catch (...) {
      return fail_static(output, kOutOfMemory);
    }
  } catch (...) {
    return fail_static(output, kUnknownException);
  }
}

// Deeper nesting is refused: the token model frees and copies trees
// recursively, so unbounded depth could exhaust the stack. Real code nests a
// few dozen levels.
constexpr size_t kMaxRecordDepth = 10000;

[[noreturn]] void malformed(const char* what) { internal_abort(String("malformed token records: ") + what); }

String record_text(const WexelInput& input, const WexelToken& record) {
  uint64_t end = uint64_t{record.text_offset} + record.text_len;
  if (end > input.text_len) malformed("text out of bounds");
  return String(input.text + record.text_offset, record.text_len);
}

}  // namespace

// Pre-order records to trees, with an explicit stack of the open groups.
TokenStream records_to_stream(const WexelInput* input) {
  if (input == nullptr) malformed("no input");
  const WexelInput& in = *input;
  if ((in.token_count != 0 && in.tokens == nullptr) || (in.text_len != 0 && in.text == nullptr)) {
    malformed("null buffer");
  }

  struct Frame {
    size_t end;  // index one past the group's last record
    Delimiter delimiter;
    Span span;
    TokenStream stream;
  };
  Vec<Frame> open;
  open.push_back(Frame{in.token_count, Delimiter::None, Span::call_site(), TokenStream()});

  auto close_groups_ending_at = [&open](size_t index) {
    while (open.size() > 1 && open.back().end == index) {
      Frame frame = std::move(open.back());
      open.pop_back();
      Group group(frame.delimiter, std::move(frame.stream));
      group.set_span(frame.span);
      open.back().stream.push(TokenTree(std::move(group)));
    }
  };

  for (size_t i = 0; i < in.token_count; ++i) {
    close_groups_ending_at(i);
    const WexelToken& record = in.tokens[i];
    Span span{record.span};
    TokenStream& stream = open.back().stream;
    switch (record.kind) {
      case WEXEL_TOKEN_GROUP: {
        if (record.detail > WEXEL_DELIMITER_NONE) malformed("unknown delimiter");
        if (record.group_len > open.back().end - (i + 1)) malformed("group overruns its parent");
        if (open.size() > kMaxRecordDepth) {
          internal_abort("the token stream nests groups more than " + to_decimal(kMaxRecordDepth) + " levels deep");
        }
        open.push_back(Frame{i + 1 + record.group_len, static_cast<Delimiter>(record.detail), span, TokenStream()});
        break;
      }
      case WEXEL_TOKEN_IDENT:
        if (record.text_len == 0) malformed("empty identifier");
        stream.push(TokenTree(Ident::unchecked(record_text(in, record), span)));
        break;
      case WEXEL_TOKEN_PUNCT: {
        if (record.detail > WEXEL_SPACING_JOINT) malformed("unknown spacing");
        if (!Punct::is_valid(static_cast<char>(record.punct))) malformed("not a punctuation character");
        Punct punct(static_cast<char>(record.punct),
                    record.detail == WEXEL_SPACING_JOINT ? Spacing::Joint : Spacing::Alone);
        punct.set_span(span);
        stream.push(TokenTree(punct));
        break;
      }
      case WEXEL_TOKEN_LITERAL:
        if (record.text_len == 0) malformed("empty literal");
        stream.push(TokenTree(Literal::unchecked(record_text(in, record), span)));
        break;
      default: malformed("unknown token kind");
    }
  }
  close_groups_ending_at(in.token_count);
  return std::move(open.front().stream);
}

namespace {

[[noreturn, gnu::noinline]] void too_large() { internal_abort("derive output too large for the token records"); }

WEXEL_ALWAYS_INLINE uint32_t to_u32(size_t n) {
  if (n > UINT32_MAX) too_large();
  return static_cast<uint32_t>(n);
}

// A new zeroed record at the end of `out`, filled in place.
WEXEL_ALWAYS_INLINE WexelToken& new_record(TokenRecords& out, uint8_t kind, Span span) {
  WexelToken& record = out.tokens.emplace_back();
  record.kind = kind;
  record.span = span.id;
  return record;
}

WEXEL_ALWAYS_INLINE void push_text_record(TokenRecords& out, uint8_t kind, Span span, const String& text) {
  WexelToken& record = new_record(out, kind, span);
  record.text_offset = static_cast<uint32_t>(out.text.size());
  record.text_len = static_cast<uint32_t>(text.size());
  out.text.append(text);
}

// The trees of a stream in pre-order, with what deciding on text runs needs.
// Every call-site tree whose text form lexes back into exactly that tree
// is "textual"; consecutive textual trees can cross the ABI as one text,
// which the caller lexes in one step instead of building tree by tree.
struct PreOrder {
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Node {
    const TokenTree* tree;
    uint32_t descendants;   // of a group, at every depth; else 0
    uint32_t next_sibling;  // in the same stream, or kNone
    uint32_t height;        // levels of groups in the tree, 0 for a token
    bool textual;
    // This tree and every later one of its stream are textual.
    bool rest_textual;
  };
  Vec<Node> nodes;
  // The bytes of every identifier and literal text.
  size_t text_bytes = 0;
};

// Deeper text stays records: lexing text nests by recursion in some hosts,
// and real output nests a few levels.
constexpr uint32_t kMaxTextHeight = 64;

// The nodes in pre-order with their sizes, siblings and heights; with
// `decide`, whether each is textual too.
// The trees of `root` at every depth.
size_t count_trees(const TokenStream& root) {
  size_t count = 0;
  Vec<const TokenStream*> pending{&root};
  while (!pending.empty()) {
    const TokenStream* stream = pending.back();
    pending.pop_back();
    count += stream->size();
    for (const TokenTree& tree : *stream) {
      if (tree.is_group()) pending.push_back(&tree.as_group().stream());
    }
  }
  return count;
}

PreOrder pre_order(const TokenStream& root, bool decide) {
  PreOrder order;
  // Sized once: growing would move the nodes over and over.
  order.nodes.reserve(count_trees(root));
  struct Frame {
    const TokenTree* next;
    const TokenTree* end;
    uint32_t group;  // its pre-order index, kNone for the root
    uint32_t last_child;
    uint32_t height;  // the highest child's so far
  };
  Vec<Frame> pending;
  pending.push_back(Frame{root.trees().data(), root.trees().data() + root.size(), PreOrder::kNone, PreOrder::kNone, 0});
  size_t text_bytes = 0;
  while (!pending.empty()) {
    Frame& frame = pending.back();
    if (frame.next == frame.end) {
      const uint32_t group = frame.group;
      const uint32_t height = frame.height + 1;
      pending.pop_back();
      if (group != PreOrder::kNone) {
        PreOrder::Node& node = order.nodes[group];
        node.descendants = to_u32(order.nodes.size() - group - 1);
        node.height = height;
        if (height > pending.back().height) pending.back().height = height;
      }
      continue;
    }
    const TokenTree& tree = *frame.next++;
    const uint32_t index = to_u32(order.nodes.size());
    if (frame.last_child != PreOrder::kNone) order.nodes[frame.last_child].next_sibling = index;
    frame.last_child = index;
    // Filled in place: a node built aside and copied in is read back as a
    // whole right after its fields were stored one by one, which stalls.
    PreOrder::Node& node = order.nodes.emplace_back();
    node.tree = &tree;
    node.next_sibling = PreOrder::kNone;
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        const Vec<TokenTree>& inner = tree.as_group().stream().trees();
        pending.push_back(
            Frame{inner.data(), inner.data() + inner.size(), index, PreOrder::kNone, 0});  // `frame` is dangling now
        break;
      }
      case TokenTree::Kind::Ident: text_bytes += tree.as_ident().to_string().size(); break;
      case TokenTree::Kind::Literal: text_bytes += tree.as_literal().to_string().size(); break;
      case TokenTree::Kind::Punct: break;
    }
  }
  order.text_bytes = text_bytes;
  if (!decide) return order;

  // Backwards, so that a tree's children and later siblings are decided first.
  PreOrder::Node* nodes = order.nodes.data();
  for (size_t i = order.nodes.size(); i-- > 0;) {
    PreOrder::Node& node = nodes[i];
    const TokenTree& tree = *node.tree;
    const PreOrder::Node* next = node.next_sibling == PreOrder::kNone ? nullptr : &nodes[node.next_sibling];
    bool yes = false;
    switch (tree.kind()) {
      case TokenTree::Kind::Ident: yes = tree.as_ident().span().is_call_site(); break;
      case TokenTree::Kind::Literal: {
        // A negative number would come back as `-` and a literal; a CR
        // (kept in a string where a line continuation skips it) before a
        // line feed would come back as a line feed alone.
        const String& text = tree.as_literal().to_string();
        yes = tree.as_literal().span().is_call_site() && text[0] != '-' && text.find('\r') == String::npos;
        break;
      }
      case TokenTree::Kind::Punct: {
        const Punct& punct = tree.as_punct();
        if (!punct.span().is_call_site()) break;
        const bool next_textual = next != nullptr && next->textual;
        if (punct.as_char() == '\'') {
          // Only as the start of a lifetime: ' (Joint) and a plain name.
          yes = punct.spacing() == Spacing::Joint && next_textual && next->tree->is_ident() &&
                !next->tree->as_ident().is_raw();
        } else if (punct.spacing() == Spacing::Alone) {
          // Written with a space after it, it lexes back alone.
          yes = true;
        } else {
          // Joint only towards a punct written right after it; // and /*
          // would open comments, and a ' after it a lifetime.
          const TokenTree* after = next_textual ? next->tree : nullptr;
          yes = after != nullptr && after->is_punct() && !after->is_punct('\'') &&
                !(punct.as_char() == '/' && (after->is_punct('/') || after->is_punct('*')));
        }
        break;
      }
      case TokenTree::Kind::Group: {
        const Group& group = tree.as_group();
        // A group without delimiters has no text form.
        yes = group.span().is_call_site() && group.delimiter() != Delimiter::None && node.height <= kMaxTextHeight &&
              (node.descendants == 0 || nodes[i + 1].rest_textual);
        break;
      }
    }
    node.textual = yes;
    node.rest_textual = yes && (next == nullptr || next->rest_textual);
  }
  return order;
}

// A group whose text is being written: where it ends, and its closer.
struct OpenText {
  uint32_t end;
  char close;
};

// Appends the source text of the textual trees [first, end) of `order`:
// tokens separated by one space, except after a Joint punct. `open` is
// scratch space, empty on entry and on return.
void append_text(const PreOrder& order, uint32_t first, uint32_t end, String& out, Vec<OpenText>& open) {
  static constexpr char kOpen[] = "({[";
  static constexpr char kClose[] = ")}]";
  const PreOrder::Node* nodes = order.nodes.data();
  bool glued = true;  // no space before the first token
  for (uint32_t i = first; i < end; ++i) {
    while (!open.empty() && open.back().end == i) {
      if (!glued) out.push_back(' ');
      glued = false;
      out.push_back(open.back().close);
      open.pop_back();
    }
    const TokenTree& tree = *nodes[i].tree;
    if (!glued) out.push_back(' ');
    glued = false;
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        auto delimiter = static_cast<size_t>(tree.as_group().delimiter());
        out.push_back(kOpen[delimiter]);
        open.push_back(OpenText{i + 1 + nodes[i].descendants, kClose[delimiter]});
        break;
      }
      case TokenTree::Kind::Ident: out.append(tree.as_ident().to_string()); break;
      case TokenTree::Kind::Literal: out.append(tree.as_literal().to_string()); break;
      case TokenTree::Kind::Punct:
        out.push_back(tree.as_punct().as_char());
        glued = tree.as_punct().spacing() == Spacing::Joint;
        break;
    }
  }
  while (!open.empty()) {
    if (!glued) out.push_back(' ');
    glued = false;
    out.push_back(open.back().close);
    open.pop_back();
  }
}

}  // namespace

// One pass over the pre-order nodes. A group's record gets its length once
// its contents are written. A run becomes a text record when it holds two
// trees or more, or one group, and at least `min_run_trees` trees at every
// depth.
void stream_to_records(const TokenStream& root, TokenRecords& out, bool text_runs, size_t min_run_trees) {
  const PreOrder order = pre_order(root, text_runs);
  const PreOrder::Node* nodes = order.nodes.data();
  const uint32_t n = to_u32(order.nodes.size());
  // At most one record per tree; the text at most every token's text with
  // its delimiters and a space.
  out.tokens.reserve(out.tokens.size() + n);
  out.text.reserve(out.text.size() + order.text_bytes + (text_runs ? 4 * size_t{n} + 1 : 0));
  Vec<OpenText> open_text;
  struct OpenGroup {
    size_t record;
    uint32_t end;  // pre-order index one past its last tree
  };
  Vec<OpenGroup> groups;
  uint32_t i = 0;
  while (i < n) {
    while (!groups.empty() && groups.back().end == i) {
      out.tokens[groups.back().record].group_len = static_cast<uint32_t>(out.tokens.size() - groups.back().record - 1);
      groups.pop_back();
    }
    if (text_runs && nodes[i].textual) {
      uint32_t end = i + 1 + nodes[i].descendants;
      size_t count = 1;
      for (uint32_t k = nodes[i].next_sibling; k != PreOrder::kNone && nodes[k].textual; k = nodes[k].next_sibling) {
        end = k + 1 + nodes[k].descendants;
        ++count;
      }
      if ((count >= 2 || nodes[i].tree->is_group()) && end - i >= min_run_trees) {
        const size_t start = out.text.size();
        // Runs are written tokens apart but after a joint punct, as the
        // renderer writes them.
        const TokenTree* second = count >= 2 ? nodes[nodes[i].next_sibling].tree : nullptr;
        const TokenTree* third = count >= 3 ? nodes[nodes[nodes[i].next_sibling].next_sibling].tree : nullptr;
        if (starts_as_shebang(nodes[i].tree, second, third)) out.text.push_back(' ');
        append_text(order, i, end, out.text, open_text);
        WexelToken& record = new_record(out, WEXEL_TOKEN_TEXT, Span::call_site());
        record.text_offset = to_u32(start);
        record.text_len = to_u32(out.text.size() - start);
        i = end;
        continue;
      }
    }
    const TokenTree& tree = *nodes[i].tree;
    switch (tree.kind()) {
      case TokenTree::Kind::Group: {
        const Group& group = tree.as_group();
        new_record(out, WEXEL_TOKEN_GROUP, group.span()).detail = static_cast<uint8_t>(group.delimiter());
        groups.push_back(OpenGroup{out.tokens.size() - 1, i + 1 + nodes[i].descendants});
        break;
      }
      case TokenTree::Kind::Ident:
        push_text_record(out, WEXEL_TOKEN_IDENT, tree.as_ident().span(), tree.as_ident().to_string());
        break;
      case TokenTree::Kind::Punct: {
        const Punct& punct = tree.as_punct();
        WexelToken& record = new_record(out, WEXEL_TOKEN_PUNCT, punct.span());
        record.detail = punct.spacing() == Spacing::Joint ? WEXEL_SPACING_JOINT : WEXEL_SPACING_ALONE;
        record.punct = static_cast<uint8_t>(punct.as_char());
        break;
      }
      case TokenTree::Kind::Literal:
        push_text_record(out, WEXEL_TOKEN_LITERAL, tree.as_literal().span(), tree.as_literal().to_string());
        break;
    }
    ++i;
  }
  while (!groups.empty()) {
    out.tokens[groups.back().record].group_len = static_cast<uint32_t>(out.tokens.size() - groups.back().record - 1);
    groups.pop_back();
  }
  to_u32(out.text.size());
}

int32_t guarded_entry(WexelOutput* output, FunctionRef<int32_t(EntryStorage&, WexelOutput&)> body) noexcept {
  return guarded(output, body);
}

namespace {

TokenStream derive_of_kind(uint32_t kind, TokenStream input) {
  switch (kind) {
    case WEXEL_DERIVE_ENCODE: return derive_encode(std::move(input));
    case WEXEL_DERIVE_DECODE: return derive_decode(std::move(input));
    case WEXEL_DERIVE_BORROW_DECODE: return derive_borrow_decode(std::move(input));
    default: internal_abort("unknown derive kind " + to_decimal(kind));
  }
}

}  // namespace
}  // namespace wexel

extern "C" {

void wexel_output_free(WexelOutput* output) {
  if (output == nullptr) return;
  delete static_cast<wexel::Storage*>(output->storage);
  wexel::clear(output);
}

int32_t wexel_derive(uint32_t kind, const WexelInput* input, WexelOutput* output) {
  return wexel::guarded(output, [&](wexel::Storage& storage, WexelOutput&) {
    wexel::TokenStream result = wexel::derive_of_kind(kind, wexel::records_to_stream(input));
    wexel::stream_to_records(result, storage, /*text_runs=*/true, wexel::kDeriveMinRunTrees);
    return int32_t{WEXEL_STATUS_OK};
  });
}

}  // extern "C"
