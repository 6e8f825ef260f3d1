// Malformed settings: each item fails with the message of its first error,
// at the offending token. Only the first wexel attribute is read, so it is
// the one that fails.
#[wexel(crate = 5)]
struct NotAString;

#[wexel(bounds = r"T: Clone")] // accepted: a raw string is a string literal
struct RawString<T>(T);

#[wexel(crate)]
struct Flag;

#[wexel(other = "x")]
struct UnknownKey;

#[wexel(crate = "a" bounds = "b")]
struct MissingComma;

#[wexel("crate")]
struct NotAKey;

#[wexel(crate + "x")]
struct BadSeparator;

#[wexel(crate = my::path)]
struct PathValue;

#[wexel(crate =)]
struct NoValue;

#[wexel(crate = "x")]
#[wexel(crate = 5)]
struct SecondIsNotRead;

struct FieldKey {
    a: u8,
    #[wexel(with_serde = "yes")]
    b: u8,
}

struct FieldFlag(#[wexel(skipped)] u8);

#[wexel(encode_bounds = "T: (", decode_bounds = "T: ]", borrow_decode_bounds = "T: )")]
struct BadBounds<T>(T);

#[wexel(bounds = "((")]
struct BadBoundsWithoutParameters(u8);

struct Fine(u8);
