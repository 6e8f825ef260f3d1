// Malformed settings: each item fails with its error at the offending token.
// Every wexel attribute of an item is read, and every mistake of the item
// is reported in the same build.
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
struct GivenAgainInAnotherAttribute;

#[wexel(bounds = "T: Clone", bounds = "T: Copy")]
struct GivenAgain<T>(T);

#[wexel]
struct NoList;

#[wexel = "x"]
struct NotAList;

// Settings are checked whether or not an impl uses them.
#[wexel(bounds = "((")]
struct NotGeneric {
    a: u8,
}

// Several mistakes of one type, all reported at once.
#[wexel(bound = "T: Clone", crate = "")]
struct Several<T> {
    #[wexel(with = "")]
    a: T,
    #[wexel(skip)]
    #[wexel(skip, default = "")]
    b: u8,
    #[wexel(with_serde, with_serde)]
    c: u8,
}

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
