// The errors of the skip, default, index, per-field function and conversion
// keys, each at the offending token: a key on the wrong level, given twice,
// with a value of the wrong kind, or beside a key that contradicts it.
#[wexel(skip)]
struct SkipOnType(u8);

#[wexel(index = 1)]
struct IndexOnType(u8);

struct FromOnField(#[wexel(from = "u8")] u8);

struct IndexOnField(#[wexel(index = 1)] u8);

struct SkipTwice(#[wexel(skip, skip)] u8);

struct WithTwice(#[wexel(with = "a", with = "b")] u8);

#[wexel(into = "u8", into = "u16")]
struct IntoTwice(u8);

struct SkipWithValue(#[wexel(skip = "yes")] u8);

struct WithNoValue(#[wexel(with)] u8);

struct WithNumber(#[wexel(decode_with = 5)] u8);

struct DefaultAlone(#[wexel(default = "make")] u8);

struct SkipThenSerde(#[wexel(skip, with_serde)] u8);

struct SerdeThenSkip(#[wexel(with_serde, skip)] u8);

struct SkipAndWith(#[wexel(skip, encode_with = "put")] u8);

struct SerdeAndWith(#[wexel(with_serde, with = "m")] u8);

#[wexel(from = "u8", try_from = "u8")]
struct FromAndTryFrom(u8);

#[wexel(from)]
struct FromNoValue(u8);

#[wexel(try_from = 'x')]
struct TryFromChar(u8);

struct BadPath(#[wexel(with = "a(")] u8);

#[wexel(into = "Vec<(")]
struct BadType(u8);

enum UnknownVariantKey {
    #[wexel(bogus = 1)]
    A,
}

enum SkipOnVariant {
    #[wexel(skip)]
    A,
}

enum SerdeOnVariant {
    #[wexel(with_serde)]
    A,
}

enum CrateOnVariant {
    #[wexel(crate = "x")]
    A,
}

enum IndexTwice {
    #[wexel(index = 1, index = 2)]
    A,
}

enum IndexNoValue {
    #[wexel(index)]
    A,
}

enum IndexString {
    #[wexel(index = "1")]
    A,
}

enum IndexTooLarge {
    #[wexel(index = 4294967296)]
    A,
}

enum IndexNegativeSuffix {
    #[wexel(index = 1i32)]
    A,
}

enum TagMeetsTag {
    #[wexel(index = 3)]
    A,
    #[wexel(index = 3)]
    B,
}

enum TagMeetsPosition {
    #[wexel(index = 1)]
    A,
    B,
}

enum FieldKeyInVariant {
    A(#[wexel(index = 0)] u8),
}

enum FieldDefaultAlone {
    A { #[wexel(default = "f")] a: u8 },
}

struct LargestIndexIsFine;

enum Fine {
    #[wexel(index = 4294967295)]
    A,
    #[wexel()]
    B,
}
