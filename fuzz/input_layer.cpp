/*
 * Turns fuzz bytes into text shaped like a struct, enum or union definition, and rewrites token
 * streams so that runs of trees sit inside invisible groups. definition_text drives the
 * generators, which append to one string and draw from one ByteReader, so the order of the draws
 * fixes what an input means: adding or moving a draw changes how saved inputs read. Fragment lists
 * give plausible syntax and raw chunks give the rest, so the text need not parse or even lex. The
 * wrapping draws from a seed instead of the reader.
 */
#include "fuzz/input_layer.h"

#include <utility>
#include <vector>

namespace wexel::fuzz {

std::string_view ByteReader::chunk(size_t max) {
  // The length is drawn before the remaining bytes are counted, so what the draw uses up is not
  // counted as available. With 4 bytes left, a wish for 10 gives 4, and an exhausted reader gives
  // an empty view.
  const size_t want = below(max + 1);
  const size_t have = static_cast<size_t>(end_ - p_);
  const size_t n = want < have ? want : have;
  std::string_view out(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return out;
}

std::string_view ByteReader::rest() {
  std::string_view out(reinterpret_cast<const char*>(p_), static_cast<size_t>(end_ - p_));
  p_ = end_;
  return out;
}

uint64_t hash_bytes(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Unsigned overflow wraps and is part of the hash. The derive fuzzer seeds
  // wrap_in_invisible_groups with the result, so one input gives the same groups on each run.
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

namespace {

// Fragments the definitions are assembled from. The last choice of every
// list is a raw chunk of the input instead (see `pick`).
constexpr std::string_view kNames[] = {
    "S",       "a",    "r#type", "encoder", "decoder", "field_0", "__binding_encoder",
    "variant", "Self", "_",      "é",       "r#enum",  "T",       "x1"};
// Several entries hold commas, braces or -> inside angle brackets, where a type does not end at
// the first comma and the > of an arrow closes nothing.
constexpr std::string_view kTypes[] = {"u8",
                                       "T",
                                       "&'a str",
                                       "Vec<T>",
                                       "[u8; N]",
                                       "(u8, T)",
                                       "Option<Box<dyn Fn(u8) -> T + 'a>>",
                                       "<T as Iterator>::Item",
                                       "fn(&'a u8) -> u32",
                                       "()",
                                       "&'a [T]",
                                       "core::marker::PhantomData<&'a ()>",
                                       "impl Sized",
                                       "Self",
                                       "HashMap<K, V, { N + 1 }>",
                                       "Foo<T, 3, 'a>",
                                       "T::Assoc<'a>",
                                       "dyn for<'b> Fn(&'b T) -> &'b T"};
constexpr std::string_view kBounds[] = {"Clone",
                                        "Copy + 'a",
                                        "?Sized",
                                        "Iterator<Item = u8>",
                                        "for<'b> Fn(&'b u8) -> bool",
                                        "'a",
                                        "'static",
                                        "Default + core::fmt::Debug",
                                        "Into<Vec<T>>",
                                        "::wexel::Encode",
                                        "Fn() -> u8 + Send"};
constexpr std::string_view kKeys[] = {"crate",          "bounds",        "decode_bounds",
                                      "decode_context", "encode_bounds", "borrow_decode_bounds",
                                      "with_serde",     "other",         "r#crate"};
// Entries are written through quoted, so unbalanced ones such as } or ( stay inside a string
// literal and leave the brackets around it intact.
constexpr std::string_view kSettingTexts[] = {"::wexel",
                                              "crate::wexel",
                                              "T: Clone",
                                              "T: Clone, U: Copy",
                                              "",
                                              "MyCtx",
                                              "'__de: 'a",
                                              "T: Fn(u8) -> u8",
                                              "::a::b",
                                              "}",
                                              "{",
                                              "\\\"",
                                              "T: ::wexel::Encode<>",
                                              "T:",
                                              ",",
                                              "where T: Copy",
                                              "__Context",
                                              "(",
                                              "a b c",
                                              "&'a"};
constexpr std::string_view kExpressions[] = {"1",
                                             "-1",
                                             "0x10",
                                             "b'a'",
                                             "1 << 3",
                                             "f::<A, B>()",
                                             "<T as Tr>::C",
                                             "N + 1",
                                             "-9223372036854775808",
                                             "'c' as u32",
                                             "if a < b { 1 } else { 2 }",
                                             "a as u8 < b",
                                             "x::<y",
                                             "-",
                                             "1u8",
                                             "\"s\"",
                                             "{ 3 }"};

template <size_t N>
std::string_view pick(ByteReader& in, const std::string_view (&list)[N]) {
  // One choice more than the list has: kNames has 14 entries, so 0 to 13 select one and 14 takes
  // up to 12 raw bytes.
  const size_t i = in.below(N + 1);
  return i < N ? list[i] : in.chunk(12);
}

// `text` as the inside of a string literal: quotes, backslashes and CRs
// escaped, so that the literal always lexes.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    // Rust refuses a bare CR in a string literal, while an LF may stand as it is, so only CR is
    // replaced by an escape.
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void wexel_items(std::string& out, ByteReader& in) {
  const size_t count = in.below(5);
  for (size_t i = 0; i < count; ++i) {
    out += pick(in, kKeys);
    switch (in.below(7)) {
      case 0: break;
      case 1:
      case 2: out += " = " + quoted(pick(in, kSettingTexts)); break;
      case 3: out += " = 5"; break;
      case 4: out += " = r\"T: Clone\""; break;
      case 5: out += " = a::b"; break;
      default:
        out += " = ";
        out += in.chunk(8);
        break;
    }
    // The separator is drawn for the last item too, so lists can end in a comma or two, or lack
    // the comma between items.
    switch (in.below(5)) {
      case 0:
      case 1: out += ", "; break;
      case 2: out += " "; break;
      case 3:
        if (i + 1 == count) break;
        out += ", ";
        break;
      default: out += ",,"; break;
    }
  }
}

// Writes zero to three attributes. The raw chunk of attribute_text may hold brackets, so the ]
// added here need not be the one that closes the attribute.
void attributes(std::string& out, ByteReader& in) {
  const size_t count = in.below(4);
  for (size_t i = 0; i < count; ++i) {
    out += "#[" + attribute_text(in) + "]\n";
  }
}

void visibility(std::string& out, ByteReader& in) {
  switch (in.below(8)) {
    case 0: out += "pub "; break;
    case 1: out += "pub(crate) "; break;
    case 2: out += "pub(in a::b) "; break;
    case 3: out += "pub(self) "; break;
    case 4:
      out += in.chunk(6);
      out += ' ';
      break;
    default: break;
  }
}

// Parameters are drawn independently, so names can repeat and a lifetime can follow a type. A
// count of 0 gives an empty <>.
void generics(std::string& out, ByteReader& in) {
  out += '<';
  const size_t count = in.below(5);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    switch (in.below(7)) {
      case 0: out += "'a"; break;
      case 1: out += "'b: 'a"; break;
      case 2: out += "T"; break;
      case 3:
        out += "T: ";
        out += pick(in, kBounds);
        break;
      case 4:
        out += "U: ";
        out += pick(in, kBounds);
        out += " = ";
        out += pick(in, kTypes);
        break;
      case 5:
        out += "const N: usize";
        if (in.below(2)) out += " = 3";
        break;
      default:
        out += "#[cfg(x)] ";
        out += in.chunk(10);
        break;
    }
  }
  out += "> ";
}

void where_clause(std::string& out, ByteReader& in) {
  out += " where ";
  const size_t count = in.below(4);
  for (size_t i = 0; i < count; ++i) {
    switch (in.below(5)) {
      case 0:
        out += "T: ";
        out += pick(in, kBounds);
        break;
      case 1: out += "'a: 'b"; break;
      case 2:
        out += pick(in, kTypes);
        out += ": ";
        out += pick(in, kBounds);
        break;
      case 3: out += "for<'c> &'c T: Sized"; break;
      default: out += in.chunk(10); break;
    }
    out += ", ";
  }
  out += ' ';
}

void named_fields(std::string& out, ByteReader& in) {
  out += "{\n";
  const size_t count = in.below(6);
  for (size_t i = 0; i < count; ++i) {
    attributes(out, in);
    visibility(out, in);
    out += pick(in, kNames);
    out += ": ";
    out += pick(in, kTypes);
    if (in.below(6) == 0) {
      out += " = ";
      out += pick(in, kExpressions);
    }
    out += ",\n";
  }
  out += "}";
}

void tuple_fields(std::string& out, ByteReader& in) {
  out += "(";
  const size_t count = in.below(5);
  for (size_t i = 0; i < count; ++i) {
    attributes(out, in);
    visibility(out, in);
    out += pick(in, kTypes);
    out += ", ";
  }
  out += ")";
}

void variants(std::string& out, ByteReader& in) {
  out += "{\n";
  const size_t count = in.below(6);
  for (size_t i = 0; i < count; ++i) {
    attributes(out, in);
    out += pick(in, kNames);
    switch (in.below(4)) {
      case 0: named_fields(out, in); break;
      case 1: tuple_fields(out, in); break;
      default: break;
    }
    // Drawn independently of the fields, so a variant can have both a field list and a
    // discriminant.
    if (in.below(4) == 0) {
      out += " = ";
      out += pick(in, kExpressions);
    }
    out += ",\n";
  }
  out += "}";
}

}  // namespace

// The text comes without #[ and ], which attributes adds. The parenthesised, bracket and brace
// forms share wexel_items, and the last choice is a raw chunk that need not be balanced.
std::string attribute_text(ByteReader& in) {
  std::string out;
  switch (in.below(10)) {
    case 0:
    case 1:
    case 2:
      out += "wexel(";
      wexel_items(out, in);
      out += ")";
      break;
    case 3:
      out += "wexel[";
      wexel_items(out, in);
      out += "]";
      break;
    case 4: out += "wexel"; break;
    case 5: out += "wexel = \"x\""; break;
    case 6: out += "doc = " + quoted(in.chunk(16)); break;
    case 7: out += "repr(u8)"; break;
    case 8:
      out += "wexel{";
      wexel_items(out, in);
      out += "}";
      break;
    default: out += in.chunk(24); break;
  }
  return out;
}

std::string definition_text(ByteReader& in) {
  std::string out;
  attributes(out, in);
  visibility(out, in);
  const size_t keyword = in.below(8);
  // Of the eight values, 0 to 3 write struct and 4 to 6 enum; 7 writes union or no keyword, then a
  // raw chunk.
  const bool is_enum = keyword >= 4 && keyword < 7;
  out += keyword < 4 ? "struct " : is_enum ? "enum " : keyword == 7 && in.below(2) ? "union " : "";
  if (keyword == 7) out += in.chunk(8);
  out += ' ';
  out += pick(in, kNames);
  if (in.below(2)) generics(out, in);
  const bool where_first = in.below(3) == 0;
  if (where_first) where_clause(out, in);
  if (is_enum) {
    variants(out, in);
  } else {
    switch (in.below(5)) {
      case 0:
      case 1: named_fields(out, in); break;
      case 2:
        tuple_fields(out, in);
        // A tuple struct takes its where clause after the fields. The test of where_first keeps a
        // second one from being added, and then the draw is not made either.
        if (!where_first && in.below(2)) where_clause(out, in);
        out += ';';
        break;
      case 3: out += ';'; break;
      default: out += in.chunk(16); break;
    }
  }
  // Anything after the definition is not read, but may still be there.
  if (in.below(8) == 0) out += in.chunk(8);
  return out;
}

namespace {

// splitmix64
uint64_t next_random(uint64_t& state) {
  // state moves on by a fixed step at each call and z is only mixed from it, so equal seeds give
  // equal sequences.
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

// density is compared with four random bits: 0 changes nothing, and 15 starts a group at about 15
// of 16 positions. The caller must pass next_span above every id in the stream; each new group
// takes one id, so on return next_span - 1 is the last one handed out.
void wrap_in_invisible_groups(TokenStream& stream, unsigned density, uint64_t seed, uint32_t& next_span) {
  if (density == 0) return;
  uint64_t state = seed;
  // Streams to rewrite, with their depth; a new invisible group's own
  // stream is not wrapped again, but groups inside it are visited.
  struct Pending {
    TokenStream* stream;
    size_t depth;
  };
  std::vector<Pending> pending{{&stream, 0}};
  // Wrapping only near the top keeps the added nesting small.
  constexpr size_t kWrapDepth = 8;
  while (!pending.empty()) {
    Pending p = pending.back();
    pending.pop_back();
    Vec<TokenTree>& trees = p.stream->trees();
    if (p.depth < kWrapDepth) {
      Vec<TokenTree> out;
      out.reserve(trees.size() + 4);
      for (size_t i = 0; i < trees.size();) {
        const uint64_t r = next_random(state);
        // One draw serves three choices from separate bits. With density 4 and r = 0x213, the low
        // digit 3 is below 4, 0x21 % 8 = 1 makes the group non-empty, and 1 + 2 % 3 = 3 trees are
        // taken.
        if ((r & 15) < density) {
          if ((r >> 4) % 8 == 0) {
            // An empty fragment, as an empty `vis` arrives.
            Group empty(Delimiter::None, TokenStream());
            empty.set_span(Span{next_span++});
            out.push_back(std::move(empty));
            // The next tree goes in unwrapped, so i advances in every round and the loop ends.
            out.push_back(std::move(trees[i++]));
            continue;
          }
          const size_t take = 1 + (r >> 8) % 3;
          TokenStream inner;
          // Near the end fewer trees than take may be left; the outer loop guarantees at least
          // one, so this group is not empty.
          for (size_t k = 0; k < take && i < trees.size(); ++k) inner.push(std::move(trees[i++]));
          Group fragment(Delimiter::None, std::move(inner));
          fragment.set_span(Span{next_span++});
          out.push_back(std::move(fragment));
        } else {
          out.push_back(std::move(trees[i++]));
        }
      }
      trees = std::move(out);
    }
    // Pointers are queued only once the rewritten list is in place; taken earlier they would point
    // into trees that were then moved. Later rounds change only lists inside queued groups, not
    // the list holding those groups.
    for (TokenTree& tree : trees) {
      if (!tree.is_group()) continue;
      TokenStream& inner = tree.as_group().stream();
      // The contents of a new invisible group sit one level deeper.
      if (tree.as_group().delimiter() == Delimiter::None) {
        // Rewriting this group's own list would wrap fresh groups again. Its member groups count
        // two levels: the invisible group and themselves.
        for (TokenTree& t : inner.trees())
          if (t.is_group()) pending.push_back({&t.as_group().stream(), p.depth + 2});
      } else {
        pending.push_back({&inner, p.depth + 1});
      }
    }
  }
}

}  // namespace wexel::fuzz
