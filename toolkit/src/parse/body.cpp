#include "toolkit/src/parse/body.h"

#include <cstdint>
#include "base/string.h"

#include "base/abort.h"
#include "tokens/keywords.h"
#include "tokens/render.h"

namespace wexel {

namespace {

bool peek_is_punct(const TokenCursor& cursor, char c) {
  const TokenTree* next = cursor.peek();
  return next != nullptr && next->is_punct(c);
}

// Keywords after which an expression operand starts, so that a following
// `<` opens a qualified path (`if <T as Trait>::C > 0 { .. }`).
bool is_operand_keyword(const Ident& ident) { return operand_follows(ident.to_string()); }

struct ExpressionScan {
  // Number of tokens of the expression.
  size_t length = 0;
  // Position of the earliest `<` taken as an opener that was never closed;
  // SIZE_MAX when every opener closed.
  size_t unclosed = SIZE_MAX;
};

// Where each `<` of a field or variant list closes when every `<` nests
// and every `>` but an arrow's closes, as inside generic arguments. Worked
// out once per list, on first use, for the tokens from the cursor's
// position on: measuring an expression then never reads past its own end,
// however many expressions of the list follow.
class AngleMatches {
 public:
  // The position (as counted by the cursor) of the `>` that closes the `<`
  // at position `open`, or SIZE_MAX when none does.
  size_t close_of(const TokenCursor& cursor, size_t open) {
    if (!built_) build(cursor);
    if (open < base_ || open - base_ >= close_.size()) return SIZE_MAX;
    return close_[open - base_];
  }

 private:
  void build(const TokenCursor& cursor) {
    built_ = true;
    base_ = cursor.position();
    Vec<size_t> open;
    const TokenTree* prev = nullptr;
    for (size_t i = 0; const TokenTree* t = cursor.peek_nth(i); prev = t, ++i) {
      close_.push_back(SIZE_MAX);
      if (t->is_punct('<')) {
        open.push_back(i);
      } else if (t->is_punct('>') && !(prev != nullptr && prev->is_punct('-')) && !open.empty()) {
        close_[open.back()] = base_ + i;
        open.pop_back();
      }
    }
  }

  bool built_ = false;
  size_t base_ = 0;
  Vec<size_t> close_;
};

// Measures the expression that starts at the cursor and runs up to the next
// `,` outside generic arguments, or to the end. Parentheses, brackets and
// braces arrive as groups, so only `<`...`>` needs tracking, and only where
// `<` opens generic arguments: after `::` (turbofish), where an operand
// starts (qualified path `<T as Trait>::C`), or after an identifier in the
// type of an `as` cast. Inside generic arguments every `<` nests and `>`
// closes, except the `>` of an arrow (see AngleMatches). Elsewhere `<` and
// `>` are operators (`1 << 3`, `if N < 3 {..}`). Openers whose positions
// are in `as_operator` are taken as operators instead.
ExpressionScan scan_expression(const TokenCursor& cursor, AngleMatches& matches, const Vec<size_t>& as_operator) {
  ExpressionScan scan;
  bool operand_expected = true;
  bool cast_type = false;
  const TokenTree* prev = nullptr;
  size_t i = 0;
  for (const TokenTree* t; (t = cursor.peek_nth(i)) != nullptr; prev = t, ++i) {
    switch (t->kind()) {
      case TokenTree::Kind::Literal:
      case TokenTree::Kind::Group:
        operand_expected = false;
        cast_type = false;
        break;
      case TokenTree::Kind::Ident:
        if (ident_eq(t->as_ident(), "as")) {
          cast_type = true;
          operand_expected = true;
        } else {
          operand_expected = is_operand_keyword(t->as_ident());
        }
        break;
      case TokenTree::Kind::Punct: {
        const Punct& p = t->as_punct();
        const char c = p.as_char();
        if (c == ',') {
          scan.length = i;
          return scan;
        }
        if (c == '<') {
          const bool after_path_sep = prev != nullptr && prev->is_punct(':');
          const bool in_shift = prev != nullptr && prev->is_punct('<') && prev->as_punct().spacing() == Spacing::Joint;
          const bool after_cast_ident = cast_type && prev != nullptr && prev->is_ident();
          bool opens = after_path_sep || (operand_expected && !in_shift) || after_cast_ident;
          for (size_t skip : as_operator)
            if (skip == i) opens = false;
          if (opens) {
            // Generic arguments: go on after the `>` that closes them.
            const size_t close = matches.close_of(cursor, cursor.position() + i);
            if (close == SIZE_MAX) {
              scan.unclosed = i;
              return scan;
            }
            i = close - cursor.position();
            t = cursor.peek_nth(i);
            operand_expected = false;
          } else {
            operand_expected = true;
            cast_type = false;
          }
        } else if (c == ':') {
          // Path separator: the path goes on.
        } else if (c == '?') {
          operand_expected = false;
        } else if (c == '\'') {
          // A label or lifetime name follows.
        } else {
          operand_expected = true;
          cast_type = false;
        }
        break;
      }
    }
  }
  scan.length = i;
  return scan;
}

// Takes an expression up to the next `,` outside generic arguments. Should
// the rules above misjudge a `<` and leave it open at the end of the list,
// that `<` is taken as an operator and the expression measured again.
Vec<TokenTree> take_expression(TokenCursor& cursor, AngleMatches& matches) {
  Vec<size_t> as_operator;
  ExpressionScan scan = scan_expression(cursor, matches, as_operator);
  for (int retry = 0; scan.unclosed != SIZE_MAX && retry < 8; ++retry) {
    as_operator.push_back(scan.unclosed);
    scan = scan_expression(cursor, matches, as_operator);
  }
  if (scan.unclosed != SIZE_MAX) {
    // Give up on generic arguments: the first `,` ends the expression.
    size_t i = 0;
    while (const TokenTree* t = cursor.peek_nth(i)) {
      if (t->is_punct(',')) break;
      ++i;
    }
    scan.length = i;
  }
  Vec<TokenTree> out;
  out.reserve(scan.length);
  for (size_t i = 0; i < scan.length; ++i) out.push_back(cursor.take());
  return out;
}

// A decimal integer literal's text as a negative i64: digits only (no sign,
// suffix, separator or radix prefix), magnitude at most 2^63.
Optional<int64_t> negated_decimal(const String& text) {
  if (text.empty()) return nullopt;
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (kLimit - digit) / 10) return nullopt;
    value = value * 10 + digit;
  }
  if (value == kLimit) return INT64_MIN;
  return -static_cast<int64_t>(value);
}

// The literal a macro fragment (`$x:literal`, `$e:expr`) or the source
// holds: the tree itself, or the sole tree of an invisible group.
const TokenTree* as_literal(const TokenTree& tree) {
  if (tree.is_literal()) return &tree;
  const TokenTree* inner = sole_tree_in_none_group(tree);
  return inner != nullptr && inner->is_literal() ? inner : nullptr;
}

// The value of a discriminant that is one literal or `-` and a decimal
// literal, also inside the invisible group of an `expr` fragment.
Optional<Literal> literal_value(const Vec<TokenTree>& tokens) {
  const Vec<TokenTree>* expr = &tokens;
  Vec<TokenTree> flat;
  if (tokens.size() == 1) {
    if (const TokenStream* inner = none_group_stream(tokens[0])) {
      flat = inner->trees();
      expr = &flat;
    }
  }
  if (expr->size() == 1) {
    if (const TokenTree* lit = as_literal((*expr)[0])) return lit->as_literal();
    return nullopt;
  }
  if (expr->size() == 2 && (*expr)[0].is_punct('-')) {
    if (const TokenTree* lit = as_literal((*expr)[1])) {
      if (Optional<int64_t> value = negated_decimal(lit->as_literal().to_string()))
        return Literal::i64_unsuffixed(*value);
    }
  }
  return nullopt;
}

// After `=`: the discriminant expression.
Result<Discriminant> take_discriminant(TokenCursor& cursor, AngleMatches& matches) {
  Vec<TokenTree> tokens = take_expression(cursor, matches);
  if (tokens.empty() || (tokens.size() == 1 && tokens[0].is_punct('-')))
    return unexpected(Error::wrong_token(cursor.peek(), "literal"));
  Optional<Literal> literal = literal_value(tokens);
  return Discriminant{std::move(tokens), std::move(literal)};
}

}  // namespace

Result<Vec<std::pair<Ident, UnnamedField>>> UnnamedField::parse_with_name(TokenCursor& cursor) {
  Vec<std::pair<Ident, UnnamedField>> out;
  AngleMatches matches;
  for (;;) {
    WEXEL_TRY_ASSIGN(Vec<Attribute> attributes, Attribute::try_take(AttributeLocation::Field, cursor));
    WEXEL_TRY_ASSIGN(Visibility visibility, visibility_try_take(cursor));
    const TokenTree* next = cursor.peek();
    if (next == nullptr) return out;
    Optional<Ident> name = consume_ident(cursor);
    if (!name)
      return unexpected(Error::invalid_rust_syntax(next->span(), "ident or end of group, got " + debug_string(*next)));
    if (!peek_is_punct(cursor, ':')) return unexpected(Error::wrong_token(cursor.peek(), ":"));
    cursor.skip();
    WEXEL_TRY_ASSIGN(Vec<TokenTree> type_tokens, read_tokens_until_punct(cursor, ",="));
    Vec<TokenTree> default_value;
    if (peek_is_punct(cursor, '=')) {
      cursor.skip();
      default_value = take_expression(cursor, matches);
    }
    if (peek_is_punct(cursor, ',')) cursor.skip();
    out.emplace_back(std::move(*name),
                     UnnamedField{visibility, std::move(type_tokens), std::move(default_value), std::move(attributes)});
  }
}

Result<Vec<UnnamedField>> UnnamedField::parse(TokenCursor& cursor) {
  Vec<UnnamedField> out;
  while (!cursor.at_end()) {
    WEXEL_TRY_ASSIGN(Vec<Attribute> attributes, Attribute::try_take(AttributeLocation::Field, cursor));
    WEXEL_TRY_ASSIGN(Visibility visibility, visibility_try_take(cursor));
    WEXEL_TRY_ASSIGN(Vec<TokenTree> type_tokens, read_tokens_until_punct(cursor, ","));
    if (peek_is_punct(cursor, ',')) cursor.skip();
    out.push_back(UnnamedField{visibility, std::move(type_tokens), {}, std::move(attributes)});
  }
  return out;
}

IdentOrIndex IdentOrIndex::ident(Ident ident, const Vec<Attribute>* attributes) {
  const Span span = ident.span();
  return IdentOrIndex(Kind::Ident, std::move(ident), 0, span, attributes);
}

IdentOrIndex IdentOrIndex::index(size_t index, Span span, const Vec<Attribute>* attributes) {
  return IdentOrIndex(Kind::Index, nullopt, index, span, attributes);
}

const Ident& IdentOrIndex::unwrap_ident() const {
  if (!ident_) internal_abort("Expected ident, found " + debug_string());
  return *ident_;
}

String IdentOrIndex::to_string_with_prefix(Str prefix) const {
  if (ident_) return ident_->to_string();
  return String(prefix) + to_decimal(index_);
}

TokenTree IdentOrIndex::to_token_tree_with_prefix(Str prefix) const {
  if (ident_) return *ident_;
  return Ident(String(prefix) + to_decimal(index_), span_);
}

String IdentOrIndex::to_string() const { return ident_ ? ident_->to_string() : to_decimal(index_); }

String IdentOrIndex::debug_string() const {
  return ident_ ? "Ident(" + ident_->to_string() + ")" : "Index(" + to_decimal(index_) + ")";
}

Fields Fields::named(Vec<std::pair<Ident, UnnamedField>> fields) {
  Fields f(Kind::Named);
  f.named_ = std::move(fields);
  return f;
}

Fields Fields::unnamed(Vec<UnnamedField> fields) {
  Fields f(Kind::Unnamed);
  f.unnamed_ = std::move(fields);
  return f;
}

Vec<IdentOrIndex> Fields::names() const {
  Vec<IdentOrIndex> out;
  out.reserve(len());
  if (kind_ == Kind::Named) {
    for (const auto& [name, field] : named_) out.push_back(IdentOrIndex::ident(name, &field.attributes));
  } else {
    for (size_t i = 0; i < unnamed_.size(); ++i) {
      const UnnamedField& field = unnamed_[i];
      const Span span = field.type_tokens.empty() ? Span::call_site() : field.type_tokens.front().span();
      out.push_back(IdentOrIndex::index(i, span, &field.attributes));
    }
  }
  return out;
}

Result<StructBody> StructBody::take(TokenCursor& cursor) {
  const TokenTree* next = cursor.peek();
  if (next != nullptr && next->is_punct(';')) return StructBody{nullopt};
  if (next == nullptr || !next->is_group()) return unexpected(Error::wrong_token(next, "group or punct"));
  const Delimiter delimiter = next->as_group().delimiter();
  if (delimiter != Delimiter::Brace && delimiter != Delimiter::Parenthesis)
    return unexpected(
        Error::invalid_rust_syntax(next->span(), String("brace or parenthesis, found ") + debug_name(delimiter)));
  TokenCursor inner(std::move(cursor.take().as_group().stream()));
  if (delimiter == Delimiter::Brace) {
    WEXEL_TRY_ASSIGN(auto named, UnnamedField::parse_with_name(inner));
    return StructBody{Fields::named(std::move(named))};
  }
  WEXEL_TRY_ASSIGN(auto unnamed, UnnamedField::parse(inner));
  return StructBody{Fields::unnamed(std::move(unnamed))};
}

namespace {

Result<Vec<EnumVariant>> take_variants(TokenCursor& cursor) {
  Vec<EnumVariant> out;
  AngleMatches matches;
  while (!cursor.at_end()) {
    WEXEL_TRY_ASSIGN(Vec<Attribute> attributes, Attribute::try_take(AttributeLocation::Variant, cursor));
    // Variants take no visibility, but a declarative macro may place an
    // empty `vis` fragment before one.
    WEXEL_TRY(visibility_try_take(cursor));
    Optional<Ident> name = consume_ident(cursor);
    if (!name) return unexpected(Error::wrong_token(cursor.peek(), "ident"));

    Optional<Fields> fields;
    if (const TokenTree* next = cursor.peek(); next != nullptr && next->is_group()) {
      const Delimiter delimiter = next->as_group().delimiter();
      if (delimiter != Delimiter::Brace && delimiter != Delimiter::Parenthesis)
        return unexpected(
            Error::invalid_rust_syntax(next->span(), String("Brace or parenthesis, found ") + debug_name(delimiter)));
      TokenCursor inner(std::move(cursor.take().as_group().stream()));
      if (delimiter == Delimiter::Brace) {
        WEXEL_TRY_ASSIGN(auto named, UnnamedField::parse_with_name(inner));
        fields = Fields::named(std::move(named));
      } else {
        WEXEL_TRY_ASSIGN(auto unnamed, UnnamedField::parse(inner));
        fields = Fields::unnamed(std::move(unnamed));
      }
    }

    Optional<Discriminant> discriminant;
    // An identifier right after a variant starts the next one: a missing
    // comma is tolerated.
    if (const TokenTree* next = cursor.peek(); next != nullptr && !next->is_punct(',') && !next->is_ident()) {
      if (!next->is_punct('=')) return unexpected(Error::wrong_token(next, "group, comma or ="));
      cursor.skip();
      WEXEL_TRY_ASSIGN(discriminant, take_discriminant(cursor, matches));
    }
    if (peek_is_punct(cursor, ',')) cursor.skip();
    out.push_back(EnumVariant{std::move(*name), std::move(fields), std::move(discriminant), std::move(attributes)});
  }
  return out;
}

}  // namespace

Result<EnumBody> EnumBody::take(TokenCursor& cursor) {
  const TokenTree* next = cursor.peek();
  if (next != nullptr && next->is_punct(';')) return EnumBody{};
  if (next == nullptr || !next->is_group()) return unexpected(Error::wrong_token(next, "group or ;"));
  TokenCursor inner(std::move(cursor.take().as_group().stream()));
  WEXEL_TRY_ASSIGN(Vec<EnumVariant> variants, take_variants(inner));
  return EnumBody{std::move(variants)};
}

}  // namespace wexel
