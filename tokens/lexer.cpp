// Rust source text to token trees, following the compiler's own lexer for
// edition 2021: the same token boundaries, the same rejections, the same
// punct spacing, and doc comments turned into `#[doc = "..."]` tokens.
#include "tokens/lexer.h"

#include <cstring>
#include <utility>
#include "base/string.h"

#include "base/inline.h"
#include "tokens/escape.h"
#include "tokens/keywords.h"
#include "tokens/unicode.h"

namespace wexel {

namespace {

// Groups nested deeper than this are rejected: every consumer of token trees
// walks them, and some of them recursively.
constexpr size_t kMaxDepth = 1024;

// Raw strings may carry at most this many `#` on each side.
constexpr size_t kMaxRawHashes = 255;

// A char value that no text holds, standing for the end of input.
constexpr char32_t kEof = 0xFFFFFFFF;

bool is_pattern_whitespace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
  }
}

WEXEL_ALWAYS_INLINE bool is_id_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return c != kEof && is_xid_start(c);
}

WEXEL_ALWAYS_INLINE bool is_id_continue(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return c != kEof && is_xid_continue(c);
}

// What an ASCII byte can be at the start of a token or inside an
// identifier, looked up once per byte on the lexer's common paths.
enum ByteClass : unsigned char {
  kOtherByte = 0,
  // ASCII pattern whitespace.
  kSpaceByte = 1,
  // Starts an identifier and continues one.
  kIdStartByte = 2,
  // Continues an identifier only.
  kDigitByte = 3,
  // Starts an operator (is_operator_char), '/' excepted: it may open a
  // comment.
  kOperatorByte = 4,
};

constexpr ByteClass byte_class(unsigned char b) {
  if (b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' || b == ' ') return kSpaceByte;
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_') return kIdStartByte;
  if (b >= '0' && b <= '9') return kDigitByte;
  if (b < 0x80 && b != '/' && is_operator_char(static_cast<char>(b))) return kOperatorByte;
  return kOtherByte;
}

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (unsigned b = 0; b < 256; ++b) of[b] = byte_class(static_cast<unsigned char>(b));
  }
};

constexpr ByteClasses kByteClasses;

WEXEL_ALWAYS_INLINE ByteClass class_of(char c) { return kByteClasses.of[static_cast<unsigned char>(c)]; }

// is_id_continue as a predicate for eat_while: called directly, so that it
// is inlined there too (a forced inline cannot go through a pointer).
struct IdContinue {
  WEXEL_ALWAYS_INLINE bool operator()(char32_t c) const { return is_id_continue(c); }
};

WEXEL_ALWAYS_INLINE bool is_dec_digit(char32_t c) { return c >= '0' && c <= '9'; }
WEXEL_ALWAYS_INLINE bool is_hex_digit(char32_t c) {
  return is_dec_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
unsigned hex_value(char32_t c) {
  if (is_dec_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A character as a message shows it: printable ASCII as itself, anything
// else as a Unicode escape.
String shown(char32_t c) {
  if (c == kEof) return "end of input";
  if (c >= 0x20 && c < 0x7F) return String(1, static_cast<char>(c));
  String out;
  append_unicode_escape(out, c);
  return out;
}

// The literal kinds whose contents are checked for escapes.
enum class Mode { Char, Byte, Str, ByteStr, CStr, RawStr, RawByteStr, RawCStr };

bool mode_is_byte(Mode m) { return m == Mode::Byte || m == Mode::ByteStr || m == Mode::RawByteStr; }
bool mode_is_c(Mode m) { return m == Mode::CStr || m == Mode::RawCStr; }

const char* mode_noun(Mode m) {
  switch (m) {
    case Mode::Char: return "character literal";
    case Mode::Byte: return "byte literal";
    case Mode::Str: return "string literal";
    case Mode::ByteStr: return "byte string literal";
    case Mode::CStr: return "C string literal";
    case Mode::RawStr: return "raw string literal";
    case Mode::RawByteStr: return "raw byte string literal";
    case Mode::RawCStr: return "raw C string literal";
  }
  return "literal";
}

// Appends `c` as Rust's char::escape_debug writes it inside a string.
void append_escape_debug(String& out, char32_t c) {
  switch (c) {
    case 0: out += "\\0"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    case U'\\': out += "\\\\"; return;
    case U'"': out += "\\\""; return;
    case U'\'': out += "\\'"; return;
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c >= 0x80 && !is_grapheme_extended(c) && is_printable(c)) {
    append_utf8(out, c);
    return;
  }
  append_unicode_escape(out, c);
}

// An open group: its trees are the end of the lexer's flat buffer from
// `first` on, moved into a stream of their own when it closes.
struct Frame {
  char open;
  Delimiter delimiter;
  const char* open_pos;
  Span span;
  size_t first;
};

// How tokens get their spans.
enum class Spans {
  // The call site, as for text parsed inside a proc macro.
  CallSite,
  // A new span per token, recorded in a SourceMap.
  Mapped,
  // 1 + the token's byte offset, for a caller that resolves them itself.
  Offsets,
};

class Lexer {
 public:
  // With `append_to`, the trees go straight to the end of that stream, which
  // a failure leaves as it was, and run() returns an empty stream.
  Lexer(Str text, Spans spans, SourceMap* map, uint32_t first_line, TokenStream* append_to)
      : begin_(text.data()),
        end_(text.data() + text.size()),
        p_(begin_),
        spans_(spans),
        map_(map),
        first_line_(first_line),
        loc_pos_(begin_),
        loc_line_(first_line),
        loc_column_(1),
        append_to_(append_to) {}

  Expected<TokenStream, LexError> run();

 private:
  // --- reading characters -------------------------------------------------
  WEXEL_ALWAYS_INLINE char32_t char_at(const char* q, const char** next = nullptr) const {
    if (q >= end_) {
      if (next) *next = q;
      return kEof;
    }
    unsigned char b = static_cast<unsigned char>(*q);
    if (b < 0x80) {
      if (next) *next = q + 1;
      return b;
    }
    char32_t c = 0;
    unsigned n = decode_utf8(q, end_, &c);
    if (n == 0) n = 1;  // the text was validated up front
    if (next) *next = q + n;
    return c;
  }
  WEXEL_ALWAYS_INLINE char32_t first() const { return char_at(p_); }
  WEXEL_ALWAYS_INLINE char32_t second() const {
    const char* q;
    char_at(p_, &q);
    return char_at(q);
  }
  char32_t third() const {
    const char* q;
    char_at(p_, &q);
    char_at(q, &q);
    return char_at(q);
  }
  WEXEL_ALWAYS_INLINE char32_t bump() {
    const char* q;
    char32_t c = char_at(p_, &q);
    p_ = q;
    return c;
  }
  template <class F>
  void eat_while(F pred) {
    while (p_ < end_) {
      const char* q;
      char32_t c = char_at(p_, &q);
      if (!pred(c)) break;
      p_ = q;
    }
  }
  void eat_identifier() {
    if (!is_id_start(first())) return;
    bump();
    eat_while(IdContinue{});
  }

  // --- locations and errors -----------------------------------------------
  SourceLocation location_of(const char* q);
  Span span_at(const char* q) {
    switch (spans_) {
      case Spans::CallSite: break;
      case Spans::Mapped: return map_->add(location_of(q));
      case Spans::Offsets: return Span{static_cast<uint32_t>(q - begin_) + 1};
    }
    return Span::call_site();
  }
  bool fail(const char* at, String what) {
    if (!failed_) {
      SourceLocation loc = location_of(at);
      error_.message = std::move(what) + " at " + to_decimal(loc.line) + ":" + to_decimal(loc.column);
      error_.line = loc.line;
      error_.column = loc.column;
      failed_ = true;
    }
    return false;
  }

  // --- emitting tokens ----------------------------------------------------
  void emit(TokenTree tree) {
    flat_->push_back(std::move(tree));
    last_punct_end_ = nullptr;
  }
  void emit_punct(char ch, const char* start, const char* end) {
    Vec<TokenTree>& s = *flat_;
    if (last_punct_end_ == start && s.size() > top_frame().first && s.back().is_punct()) {
      s.back().as_punct().set_spacing(Spacing::Joint);
    }
    s.emplace_back(Punct::unchecked(ch, Spacing::Alone, span_at(start)));
    last_punct_end_ = end;
  }
  // An identifier or literal of the text's bytes, built in place.
  void emit_text(TokenTree::Kind kind, const char* start, const char* end, Span span) {
    flat_->emplace_back(kind, Str(start, static_cast<size_t>(end - start)), span);
    last_punct_end_ = nullptr;
  }
  void emit_literal(const char* start, const char* end) {
    emit_text(TokenTree::Kind::Literal, start, end, span_at(start));
  }

  // --- token kinds --------------------------------------------------------
  const char* after_shebang() const;
  bool skip_trivia_and_docs();
  bool line_comment(const char* start);
  bool block_comment(const char* start);
  bool doc_comment(const char* start, bool inner, const char* content_begin, const char* content_end, bool block);
  bool open_group(char ch, Delimiter delimiter, const char* start);
  bool close_group(char ch, const char* start);
  bool ident_or_prefixed(const char* start);
  bool ident_rest(const char* start);
  bool raw_ident(const char* start);
  bool lifetime_or_char(const char* start);
  bool single_quoted(const char* start, Mode mode, const char* content_begin);
  bool double_quoted(const char* start, Mode mode, const char* content_begin);
  bool raw_string(const char* start, Mode mode);
  bool number(const char* start);
  bool literal_suffix(const char* start);
  bool check_escapes(const char* b, const char* e, Mode mode);
  bool scan_escape(const char*& q, const char* e, Mode mode, const char* backslash, uint32_t* value);

  const char* begin_;
  const char* end_;
  const char* p_;
  Spans spans_;
  SourceMap* map_;
  uint32_t first_line_;

  const char* loc_pos_;
  uint32_t loc_line_;
  uint32_t loc_column_;

  TokenStream* append_to_;
  // The trees of every open group, outermost first; the outermost level is
  // `append_to_`'s or the result's.
  TokenStream result_;
  Vec<TokenTree>* flat_ = nullptr;
  // The open groups, outermost first; the first few (most texts nest no
  // deeper) without an allocation.
  static constexpr size_t kInlineFrames = 16;
  Frame inline_frames_[kInlineFrames];
  Vec<Frame> more_frames_;
  size_t depth_ = 0;
  Frame& top_frame() {
    return depth_ <= kInlineFrames ? inline_frames_[depth_ - 1] : more_frames_[depth_ - 1 - kInlineFrames];
  }
  void push_frame(const Frame& frame) {
    if (depth_ < kInlineFrames) inline_frames_[depth_] = frame;
    else more_frames_.push_back(frame);
    ++depth_;
  }
  void pop_frame() {
    if (depth_ > kInlineFrames) more_frames_.pop_back();
    --depth_;
  }
  // End of the last punct pushed to the current stream, while it is still
  // the last token there; a punct starting right there makes it joint.
  const char* last_punct_end_ = nullptr;

  bool failed_ = false;
  LexError error_;
};

SourceLocation Lexer::location_of(const char* q) {
  if (q < loc_pos_) {
    loc_pos_ = begin_;
    loc_line_ = first_line_;
    loc_column_ = 1;
  }
  const char* r = loc_pos_;
  uint32_t line = loc_line_;
  uint32_t column = loc_column_;
  while (r < q) {
    const void* nl = std::memchr(r, '\n', static_cast<size_t>(q - r));
    if (nl == nullptr) break;
    r = static_cast<const char*>(nl) + 1;
    ++line;
    column = 1;
  }
  for (; r < q; ++r) {
    if ((static_cast<unsigned char>(*r) & 0xC0) != 0x80) ++column;
  }
  loc_pos_ = q;
  loc_line_ = line;
  loc_column_ = column;
  return SourceLocation{line, column, static_cast<uint32_t>(q - begin_)};
}

Expected<TokenStream, LexError> Lexer::run() {
  // Reject invalid UTF-8 up front, so that decoding below cannot fail.
  for (const char* q = begin_; q < end_;) {
    // Eight ASCII bytes at a time.
    if (end_ - q >= 8) {
      uint64_t word;
      std::memcpy(&word, q, 8);
      if ((word & 0x8080808080808080u) == 0) {
        q += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(*q) < 0x80) {
      ++q;
      continue;
    }
    char32_t c;
    unsigned n = decode_utf8(q, end_, &c);
    if (n == 0) {
      fail(q, "invalid UTF-8");
      return unexpected(std::move(error_));
    }
    q += n;
  }

  p_ = after_shebang();
  flat_ = append_to_ != nullptr ? &append_to_->trees() : &result_.trees();
  const size_t kept = flat_->size();
  // Room for the trees to come, as most texts have them (a token every few
  // bytes), so that the buffer rarely grows while they arrive; growing
  // still doubles, as a stream made of many texts needs.
  const size_t wanted = kept + static_cast<size_t>(end_ - p_) / 3 + 1;
  if (flat_->capacity() < wanted) flat_->reserve(wanted > 2 * flat_->capacity() ? wanted : 2 * flat_->capacity());
  push_frame(Frame{0, Delimiter::None, begin_, Span::call_site(), kept});
  while (true) {
    if (!skip_trivia_and_docs()) break;
    if (p_ >= end_) break;
    const char* start = p_;
    const ByteClass cls = class_of(*start);
    if (cls == kOperatorByte) {
      ++p_;
      emit_punct(*start, start, p_);
      continue;
    }
    if (cls == kIdStartByte && *start != 'r' && *start != 'b' && *start != 'c') {
      ++p_;
      if (!ident_rest(start)) break;
      continue;
    }
    char32_t c = first();
    bool ok = true;
    switch (c) {
      case '(': ok = open_group('(', Delimiter::Parenthesis, start); break;
      case '[': ok = open_group('[', Delimiter::Bracket, start); break;
      case '{': ok = open_group('{', Delimiter::Brace, start); break;
      case ')':
      case ']':
      case '}': ok = close_group(static_cast<char>(c), start); break;
      case '\'': ok = lifetime_or_char(start); break;
      case '"':
        bump();
        ok = double_quoted(start, Mode::Str, p_);
        break;
      default:
        if (c < 0x80 && is_operator_char(static_cast<char>(c))) {
          bump();
          emit_punct(static_cast<char>(c), start, p_);
        } else if (is_dec_digit(c)) {
          ok = number(start);
        } else if (is_id_start(c)) {
          ok = ident_or_prefixed(start);
        } else {
          ok = fail(start, "unknown start of token: " + shown(c));
        }
    }
    if (!ok) break;
  }
  if (!failed_ && depth_ > 1) {
    const Frame& open = top_frame();
    fail(open.open_pos, String("unclosed delimiter `") + open.open + "`");
  }
  if (failed_) {
    flat_->truncate(kept);
    return unexpected(std::move(error_));
  }
  return std::move(result_);
}

// Where lexing starts: after a first line that starts with `#!`, unless the
// first token after the `#!` (comments aside) is a `[`, as in `#![attr]`.
const char* Lexer::after_shebang() const {
  if (end_ - begin_ < 2 || begin_[0] != '#' || begin_[1] != '!') return begin_;
  const char* q = begin_ + 2;
  while (q < end_) {
    const char* next;
    char32_t c = char_at(q, &next);
    if (is_pattern_whitespace(c)) {
      q = next;
      continue;
    }
    if (c == '/' && q + 1 < end_ && q[1] == '/') {
      bool doc = (q + 2 < end_ && q[2] == '!') || (q + 2 < end_ && q[2] == '/' && !(q + 3 < end_ && q[3] == '/'));
      if (doc) break;
      const void* nl = std::memchr(q, '\n', static_cast<size_t>(end_ - q));
      q = nl ? static_cast<const char*>(nl) : end_;
      continue;
    }
    if (c == '/' && q + 1 < end_ && q[1] == '*') {
      bool doc = (q + 2 < end_ && q[2] == '!') ||
                 (q + 2 < end_ && q[2] == '*' && !(q + 3 < end_ && (q[3] == '*' || q[3] == '/')));
      if (doc) break;
      size_t depth = 1;
      q += 2;
      while (q < end_ && depth > 0) {
        if (*q == '/' && q + 1 < end_ && q[1] == '*') {
          q += 2;
          ++depth;
        } else if (*q == '*' && q + 1 < end_ && q[1] == '/') {
          q += 2;
          --depth;
        } else {
          ++q;
        }
      }
      continue;
    }
    break;
  }
  if (q < end_ && *q == '[') return begin_;
  const void* nl = std::memchr(begin_, '\n', static_cast<size_t>(end_ - begin_));
  return nl ? static_cast<const char*>(nl) : end_;
}

// Skips whitespace and comments, emitting doc comments as they come. False
// on an error.
bool Lexer::skip_trivia_and_docs() {
  while (p_ < end_) {
    // ASCII whitespace, and any ASCII byte that starts no comment.
    const ByteClass cls = class_of(*p_);
    if (cls == kSpaceByte) {
      ++p_;
      continue;
    }
    if (cls != kOtherByte) break;
    const char* start = p_;
    const char* after;
    char32_t c = char_at(p_, &after);
    if (is_pattern_whitespace(c)) {
      p_ = after;
      continue;
    }
    if (c == '/' && after < end_) {
      if (*after == '/') {
        if (!line_comment(start)) return false;
        continue;
      }
      if (*after == '*') {
        if (!block_comment(start)) return false;
        continue;
      }
    }
    break;
  }
  return true;
}

bool Lexer::line_comment(const char* start) {
  // `//!` is an inner doc comment, `///` an outer one, `////` plain.
  const char* q = start + 2;
  bool inner = q < end_ && *q == '!';
  bool outer = q < end_ && *q == '/' && !(q + 1 < end_ && q[1] == '/');
  const void* nl = std::memchr(q, '\n', static_cast<size_t>(end_ - q));
  const char* line_end = nl ? static_cast<const char*>(nl) : end_;
  p_ = line_end;
  if (!inner && !outer) {
    last_punct_end_ = nullptr;
    return true;
  }
  return doc_comment(start, inner, start + 3, line_end, false);
}

bool Lexer::block_comment(const char* start) {
  // `/*!` is inner, `/**` outer unless it is `/***` or `/**/`.
  const char* q = start + 2;
  bool inner = q < end_ && *q == '!';
  bool outer = q < end_ && *q == '*' && !(q + 1 < end_ && (q[1] == '*' || q[1] == '/'));
  size_t depth = 1;
  while (q < end_) {
    char b = *q;
    if (b == '/' && q + 1 < end_ && q[1] == '*') {
      q += 2;
      ++depth;
    } else if (b == '*' && q + 1 < end_ && q[1] == '/') {
      q += 2;
      if (--depth == 0) break;
    } else {
      ++q;
    }
  }
  if (depth != 0) {
    return fail(start, (inner || outer) ? "unterminated block doc-comment" : "unterminated block comment");
  }
  p_ = q;
  if (!inner && !outer) {
    last_punct_end_ = nullptr;
    return true;
  }
  return doc_comment(start, inner, start + 3, q - 2, true);
}

// Appends the doc comment's tokens, `#` `!`? `[doc = "..."]`, where the
// string holds the comment's text with every character escaped as Rust's
// char::escape_debug does.
bool Lexer::doc_comment(const char* start, bool inner, const char* content_begin, const char* content_end, bool block) {
  String lit;
  lit.reserve(static_cast<size_t>(content_end - content_begin) + 2);
  lit.push_back('"');
  for (const char* q = content_begin; q < content_end;) {
    unsigned char byte = static_cast<unsigned char>(*q);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '\'') {
      lit.push_back(static_cast<char>(byte));
      ++q;
      continue;
    }
    const char* next;
    char32_t c = char_at(q, &next);
    if (c == '\r')
      return fail(q, block ? "bare CR not allowed in block doc-comment" : "bare CR not allowed in doc-comment");
    append_escape_debug(lit, c);
    q = next;
  }
  lit.push_back('"');

  Span span = span_at(start);
  Punct pound('#', Spacing::Alone);
  pound.set_span(span);
  emit(TokenTree(pound));
  if (inner) {
    Punct bang('!', Spacing::Alone);
    bang.set_span(span);
    emit(TokenTree(bang));
  }
  TokenStream inside;
  inside.push(TokenTree(Ident::unchecked("doc", span)));
  Punct eq('=', Spacing::Alone);
  eq.set_span(span);
  inside.push(TokenTree(eq));
  inside.push(TokenTree(Literal::unchecked(std::move(lit), span)));
  Group group(Delimiter::Bracket, std::move(inside));
  group.set_span(span);
  emit(TokenTree(std::move(group)));
  return true;
}

bool Lexer::open_group(char ch, Delimiter delimiter, const char* start) {
  if (depth_ > kMaxDepth) {
    return fail(start, "delimiters nested deeper than " + to_decimal(kMaxDepth) + " levels");
  }
  Span span = span_at(start);
  bump();
  push_frame(Frame{ch, delimiter, start, span, flat_->size()});
  last_punct_end_ = nullptr;
  return true;
}

bool Lexer::close_group(char ch, const char* start) {
  char expected_open = ch == ')' ? '(' : ch == ']' ? '[' : '{';
  if (depth_ == 1) return fail(start, String("unexpected closing delimiter: `") + ch + "`");
  const Frame top = top_frame();
  if (top.open != expected_open) {
    SourceLocation open_loc = location_of(top.open_pos);
    return fail(start, String("mismatched closing delimiter: `") + ch + "` closes `" + top.open + "` opened at " +
                           to_decimal(open_loc.line) + ":" + to_decimal(open_loc.column));
  }
  bump();
  // One allocation of the exact size per group, instead of one per
  // doubling as its trees arrive.
  TokenStream inner;
  inner.trees().reserve(flat_->size() - top.first);
  inner.trees().take_tail(*flat_, top.first);
  Group group(top.delimiter, std::move(inner));
  group.set_span(top.span);
  pop_frame();
  emit(TokenTree(std::move(group)));
  return true;
}

// Identifiers and everything that starts like one: raw identifiers and the
// prefixed literals r"", r#""#, b'', b"", br"", c"", cr"".
bool Lexer::ident_or_prefixed(const char* start) {
  char32_t c = first();
  char32_t c1 = second();
  if (c == 'r') {
    if (c1 == '#' && is_id_start(third())) return raw_ident(start);
    if (c1 == '#' || c1 == '"') {
      bump();
      return raw_string(start, Mode::RawStr);
    }
  } else if (c == 'b' || c == 'c') {
    bool byte = c == 'b';
    if (byte && c1 == '\'') {
      bump();
      bump();
      return single_quoted(start, Mode::Byte, p_);
    }
    if (c1 == '"') {
      bump();
      bump();
      return double_quoted(start, byte ? Mode::ByteStr : Mode::CStr, p_);
    }
    if (c1 == 'r') {
      char32_t c2 = third();
      if (c2 == '"' || c2 == '#') {
        bump();
        bump();
        return raw_string(start, byte ? Mode::RawByteStr : Mode::RawCStr);
      }
    }
  }
  bump();
  return ident_rest(start);
}

// The rest of a plain identifier whose first character is consumed.
bool Lexer::ident_rest(const char* start) {
  // ASCII characters first, one byte each; the rest as Unicode.
  bool ascii = static_cast<unsigned char>(*start) < 0x80;
  while (p_ < end_ && (class_of(*p_) == kIdStartByte || class_of(*p_) == kDigitByte)) ++p_;
  if (p_ < end_ && static_cast<unsigned char>(*p_) >= 0x80) {
    ascii = false;
    eat_while(IdContinue{});
  }
  char32_t next = first();
  if (next == '#' || next == '"' || next == '\'') {
    return fail(start, "prefix `" + String(start, static_cast<std::size_t>(p_ - start)) + "` is unknown");
  }
  if (ascii) {
    // ASCII text is in normal form already.
    emit_text(TokenTree::Kind::Ident, start, p_, span_at(start));
    return true;
  }
  const String normalized = nfc_normalize(Str(start, static_cast<size_t>(p_ - start)));
  emit_text(TokenTree::Kind::Ident, normalized.data(), normalized.data() + normalized.size(), span_at(start));
  return true;
}

bool Lexer::raw_ident(const char* start) {
  bump();  // r
  bump();  // #
  const char* name = p_;
  eat_identifier();
  Str text(name, static_cast<size_t>(p_ - name));
  String name_nfc = nfc_normalize(text);
  if (!can_be_raw(name_nfc)) return fail(start, "`" + name_nfc + "` cannot be a raw identifier");
  emit(TokenTree(Ident::unchecked("r#" + name_nfc, span_at(start))));
  return true;
}

// A lifetime or label ('a, 'r#a) becomes a joint `'` and an identifier;
// anything else after a quote is a character literal.
bool Lexer::lifetime_or_char(const char* start) {
  bump();  // '
  bool can_be_lifetime = second() != '\'' && (is_id_start(first()) || is_dec_digit(first()));
  if (!can_be_lifetime) return single_quoted(start, Mode::Char, p_);

  const char* name = p_;
  const bool raw_lifetime = first() == 'r' && second() == '#' && is_id_start(third());
  if (raw_lifetime) {
    bump();
    bump();
    const char* raw_name = p_;
    bump();
    eat_while(IdContinue{});
    if (first() == '\'') return fail(start, "character literal may only contain one codepoint");
    String text = nfc_normalize(Str(raw_name, static_cast<size_t>(p_ - raw_name)));
    if (!can_be_raw(text)) return fail(start, "`" + text + "` cannot be a raw lifetime");
  } else {
    bool starts_with_number = is_dec_digit(first());
    bump();
    eat_while(IdContinue{});
    if (first() == '\'') {
      // 'abc' : a character literal with more than one character.
      bump();
      return fail(start, "character literal may only contain one codepoint");
    }
    if (first() == '#' && !starts_with_number) {
      return fail(start, "prefix `" + String(start, static_cast<std::size_t>(p_ - start)) + "` is unknown");
    }
    if (starts_with_number) return fail(start, "lifetimes cannot start with a number");
  }
  Span span = span_at(start);
  Punct quote('\'', Spacing::Joint);
  quote.set_span(span);
  emit(TokenTree(quote));
  String text = raw_lifetime ? "r#" + nfc_normalize(Str(name + 2, static_cast<size_t>(p_ - name - 2)))
                             : nfc_normalize(Str(name, static_cast<size_t>(p_ - name)));
  emit(TokenTree(Ident::unchecked(std::move(text), spans_ != Spans::CallSite ? span_at(name) : span)));
  return true;
}

// A char or byte literal; `content_begin` is just past the opening quote.
bool Lexer::single_quoted(const char* start, Mode mode, const char* content_begin) {
  p_ = content_begin;
  bool terminated = false;
  if (second() == '\'' && first() != '\\') {
    bump();
    bump();
    terminated = true;
  } else {
    while (true) {
      char32_t c = first();
      if (c == '\'') {
        bump();
        terminated = true;
        break;
      }
      if (c == '/' || c == kEof) break;
      if (c == '\n' && second() != '\'') break;
      if (c == '\\') {
        bump();
        bump();
      } else {
        bump();
      }
    }
  }
  if (!terminated) {
    return fail(start, mode == Mode::Byte ? "unterminated byte constant" : "unterminated character literal");
  }
  const char* content_end = p_ - 1;
  // Exactly one, possibly escaped, character.
  const char* q = content_begin;
  if (q == content_end) return fail(start, "empty character literal");
  const char* next;
  char32_t c = char_at(q, &next);
  if (c == '\\') {
    uint32_t value;
    const char* r = q + 1;
    if (!scan_escape(r, content_end, mode, q, &value)) return false;
    next = r;
  } else if (c == '\n' || c == '\t' || c == '\'') {
    return fail(q, "character constant must be escaped: `" + String(c == '\n' ? "\\n" : c == '\t' ? "\\t" : "'") + "`");
  } else if (c == '\r') {
    return fail(q, "character constant must be escaped: `\\r`");
  } else if (mode == Mode::Byte && c >= 0x80) {
    return fail(q, "non-ASCII character in byte literal");
  }
  if (next != content_end) {
    return fail(start,
                String(mode == Mode::Byte ? "byte literal" : "character literal") + " may only contain one codepoint");
  }
  return literal_suffix(start);
}

bool Lexer::double_quoted(const char* start, Mode mode, const char* content_begin) {
  p_ = content_begin;
  const char* q = content_begin;
  while (true) {
    // Only backslashes and quotes matter when looking for the end.
    while (q < end_ && *q != '"' && *q != '\\') ++q;
    if (q >= end_) {
      const char* what = mode == Mode::ByteStr ? "unterminated double quote byte string"
                         : mode == Mode::CStr  ? "unterminated C string"
                                               : "unterminated double quote string";
      return fail(start, what);
    }
    if (*q == '"') break;
    // A backslash: it escapes a following backslash or quote.
    ++q;
    if (q < end_ && (*q == '\\' || *q == '"')) ++q;
  }
  const char* content_end = q;
  p_ = q + 1;
  if (!check_escapes(content_begin, content_end, mode)) return false;
  return literal_suffix(start);
}

// `p_` is on the first `#` or the quote, after the r / br / cr prefix.
bool Lexer::raw_string(const char* start, Mode mode) {
  size_t hashes = 0;
  while (p_ < end_ && *p_ == '#') {
    ++hashes;
    ++p_;
  }
  if (p_ >= end_ || *p_ != '"') {
    return fail(p_, "found invalid character; only `#` is allowed in raw string delimitation: " + shown(first()));
  }
  if (hashes > kMaxRawHashes) {
    return fail(start, "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found " +
                           to_decimal(hashes));
  }
  ++p_;
  const char* content_begin = p_;
  const char* content_end = nullptr;
  const char* q = p_;
  while (true) {
    const void* quote = std::memchr(q, '"', static_cast<size_t>(end_ - q));
    if (quote == nullptr) break;
    q = static_cast<const char*>(quote) + 1;
    size_t n = 0;
    while (n < hashes && q < end_ && *q == '#') {
      ++n;
      ++q;
    }
    if (n == hashes) {
      content_end = static_cast<const char*>(quote);
      break;
    }
  }
  if (content_end == nullptr) {
    const char* what = mode == Mode::RawByteStr ? "unterminated raw byte string"
                       : mode == Mode::RawCStr  ? "unterminated raw C string"
                                                : "unterminated raw string";
    return fail(start, what);
  }
  p_ = q;
  if (!check_escapes(content_begin, content_end, mode)) return false;
  return literal_suffix(start);
}

// Consumes an optional suffix and emits the literal from `start`.
bool Lexer::literal_suffix(const char* start) {
  const char* suffix = p_;
  eat_identifier();
  if (p_ - suffix == 1 && *suffix == '_') return fail(suffix, "underscore literal suffix is not allowed");
  emit_literal(start, p_);
  return true;
}

// Checks the contents of a string-like literal: its escapes, and the
// characters that its kind does not allow unescaped.
bool Lexer::check_escapes(const char* b, const char* e, Mode mode) {
  bool raw = mode == Mode::RawStr || mode == Mode::RawByteStr || mode == Mode::RawCStr;
  const char* q = b;
  while (q < e) {
    unsigned char byte = static_cast<unsigned char>(*q);
    if (byte >= 0x20 && byte < 0x80 && byte != '\\') {
      ++q;
      continue;
    }
    const char* next;
    char32_t c = char_at(q, &next);
    if (c == '\r')
      return fail(q, raw ? "bare CR not allowed in raw string" : "bare CR not allowed in string, use `\\r` instead");
    if (c == '\\' && !raw) {
      const char* r = q + 1;
      if (r < e && *r == '\n') {
        // A line continuation skips the line break and the ASCII
        // whitespace after it.
        while (r < e && (*r == ' ' || *r == '\t' || *r == '\n' || *r == '\r')) ++r;
        q = r;
        continue;
      }
      uint32_t value = 0;
      if (!scan_escape(r, e, mode, q, &value)) return false;
      if (mode_is_c(mode) && value == 0) return fail(q, "null characters in C string literals are not supported");
      q = r;
      continue;
    }
    if (c >= 0x80 && mode_is_byte(mode)) return fail(q, String("non-ASCII character in ") + mode_noun(mode));
    if (c == 0 && mode_is_c(mode)) return fail(q, "null characters in C string literals are not supported");
    q = next;
  }
  return true;
}

// Reads the escape that follows `backslash`, with `q` just past it and the
// literal's contents ending at `e`; advances `q` past the escape and stores
// the escaped value.
bool Lexer::scan_escape(const char*& q, const char* e, Mode mode, const char* backslash, uint32_t* value) {
  if (q >= e) return fail(backslash, "invalid trailing slash in literal");
  const char* next;
  char32_t c = char_at(q, &next);
  q = next;
  switch (c) {
    case '"': *value = '"'; return true;
    case 'n': *value = '\n'; return true;
    case 'r': *value = '\r'; return true;
    case 't': *value = '\t'; return true;
    case '\\': *value = '\\'; return true;
    case '\'': *value = '\''; return true;
    case '0': *value = 0; return true;
    case 'x': {
      char32_t hi = q < e ? char_at(q, &next) : kEof;
      if (hi == kEof) return fail(backslash, "numeric character escape is too short");
      if (!is_hex_digit(hi)) return fail(q, "invalid character in numeric character escape: `" + shown(hi) + "`");
      q = next;
      char32_t lo = q < e ? char_at(q, &next) : kEof;
      if (lo == kEof) return fail(backslash, "numeric character escape is too short");
      if (!is_hex_digit(lo)) return fail(q, "invalid character in numeric character escape: `" + shown(lo) + "`");
      q = next;
      uint32_t v = hex_value(hi) * 16 + hex_value(lo);
      bool high_allowed = mode_is_byte(mode) || mode_is_c(mode);
      if (!high_allowed && v > 0x7F)
        return fail(backslash, "out of range hex escape: must be a character in the range [\\x00-\\x7f]");
      *value = v;
      return true;
    }
    case 'u': {
      if (q >= e || *q != '{') return fail(backslash, "incorrect unicode escape sequence");
      ++q;
      if (q >= e) return fail(backslash, "unterminated unicode escape");
      if (*q == '_') return fail(q, "invalid start of unicode escape: `_`");
      if (*q == '}') return fail(backslash, "empty unicode escape");
      uint32_t v = 0;
      unsigned digits = 0;
      while (true) {
        if (q >= e) return fail(backslash, "unterminated unicode escape");
        char32_t d = char_at(q, &next);
        if (d == '}') {
          q = next;
          break;
        }
        if (d == '_') {
          q = next;
          continue;
        }
        if (!is_hex_digit(d)) return fail(q, "invalid character in unicode escape: `" + shown(d) + "`");
        q = next;
        ++digits;
        if (digits <= 6) v = v * 16 + hex_value(d);
      }
      if (digits > 6) return fail(backslash, "overlong unicode escape: must have at most 6 hex digits");
      if (mode_is_byte(mode)) return fail(backslash, String("unicode escape in ") + mode_noun(mode));
      if (v > 0x10FFFF) return fail(backslash, "invalid unicode character escape: must be at most 10FFFF");
      if (v >= 0xD800 && v <= 0xDFFF)
        return fail(backslash, "invalid unicode character escape: must not be a surrogate");
      *value = v;
      return true;
    }
    default: return fail(backslash, "unknown character escape: `" + shown(c) + "`");
  }
}

// Integer and float literals with their suffixes; `1.` is a float, `1..2`
// and `1.foo` start with the integer 1.
bool Lexer::number(const char* start) {
  enum class Base { Binary = 2, Octal = 8, Decimal = 10, Hexadecimal = 16 };
  Base base = Base::Decimal;
  auto eat_digits = [this](bool hex) {
    bool has = false;
    while (true) {
      char32_t c = first();
      if (c == '_') {
        bump();
      } else if (hex ? is_hex_digit(c) : is_dec_digit(c)) {
        has = true;
        bump();
      } else {
        break;
      }
    }
    return has;
  };
  char32_t first_digit = bump();
  bool empty_int = false;
  bool is_float = false;
  bool empty_exponent = false;
  bool done = false;
  if (first_digit == '0') {
    char32_t c = first();
    if (c == 'b' || c == 'o' || c == 'x') {
      base = c == 'b' ? Base::Binary : c == 'o' ? Base::Octal : Base::Hexadecimal;
      bump();
      if (!eat_digits(base == Base::Hexadecimal)) {
        empty_int = true;
        done = true;
      }
    } else if (is_dec_digit(c) || c == '_') {
      eat_digits(false);
    } else if (c != '.' && c != 'e' && c != 'E') {
      done = true;
    }
  } else {
    eat_digits(false);
  }
  if (!done) {
    char32_t c = first();
    if (c == '.' && second() != '.' && !is_id_start(second())) {
      bump();
      is_float = true;
      if (is_dec_digit(first())) {
        eat_digits(false);
        if (first() == 'e' || first() == 'E') {
          bump();
          if (first() == '-' || first() == '+') bump();
          empty_exponent = !eat_digits(false);
        }
      }
    } else if (c == 'e' || c == 'E') {
      bump();
      is_float = true;
      if (first() == '-' || first() == '+') bump();
      empty_exponent = !eat_digits(false);
    }
  }
  const char* suffix_start = p_;
  if (empty_int) return fail(start, "no valid digits found for number");
  if (is_float) {
    if (empty_exponent) return fail(start, "expected at least one digit in exponent");
    if (base != Base::Decimal) {
      const char* name = base == Base::Binary ? "binary" : base == Base::Octal ? "octal" : "hexadecimal";
      return fail(start, String(name) + " float literal is not supported");
    }
  } else if (base == Base::Binary || base == Base::Octal) {
    unsigned radix = static_cast<unsigned>(base);
    for (const char* q = start + 2; q < suffix_start; ++q) {
      if (*q != '_' && static_cast<unsigned>(*q - '0') >= radix) {
        return fail(q, "invalid digit for a base " + to_decimal(radix) + " literal");
      }
    }
  }
  return literal_suffix(start);
}

}  // namespace

namespace {

// The compiler drops a leading byte order mark and reads every CR LF as LF
// before lexing; literal texts then hold plain line feeds.
Expected<TokenStream, LexError> lex_text(Str text, Spans spans, SourceMap* map, uint32_t first_line,
                                         TokenStream* append_to = nullptr) {
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
  if (text.find("\r\n") == Str::npos) return Lexer(text, spans, map, first_line, append_to).run();
  String normalized;
  normalized.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalized.push_back(text[i]);
  }
  return Lexer(normalized, spans, map, first_line, append_to).run();
}

}  // namespace

Expected<TokenStream, LexError> lex(Str text) { return lex_text(text, Spans::CallSite, nullptr, 1); }

Expected<TokenStream, LexError> lex(Str text, SourceMap& map, uint32_t first_line) {
  return lex_text(text, Spans::Mapped, &map, first_line);
}

Expected<Unit, LexError> lex_append(Str text, TokenStream& out) {
  auto lexed = lex_text(text, Spans::CallSite, nullptr, 1, &out);
  if (!lexed) return unexpected(std::move(lexed).error());
  return Unit{};
}

Expected<Unit, LexError> lex_append_offsets(Str text, TokenStream& out) {
  auto lexed = lex_text(text, Spans::Offsets, nullptr, 1, &out);
  if (!lexed) return unexpected(std::move(lexed).error());
  return Unit{};
}

}  // namespace wexel
