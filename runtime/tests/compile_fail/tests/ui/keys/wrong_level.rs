// A key used where it does not belong is refused at the key, naming where it
// belongs.
#[derive(wexel::Encode)]
#[wexel(skip)]
struct SkipOnTheType(u8);

#[derive(wexel::Decode)]
#[wexel(index = 1)]
struct IndexOnTheType(u8);

#[derive(wexel::Encode)]
struct ConversionOnAField(#[wexel(into = "u8")] u8);

#[derive(wexel::Decode)]
enum IndexOnAField {
    A(#[wexel(index = 0)] u8),
}

#[derive(wexel::Encode)]
enum FieldKeyOnAVariant {
    #[wexel(with_serde)]
    A(u8),
}

#[derive(wexel::Encode)]
enum ContainerKeyOnAVariant {
    #[wexel(try_from = "u8")]
    A,
}

/// Settings on a variant are read: an unknown key is refused there too.
#[derive(wexel::Decode)]
enum UnknownVariantKey {
    A,
    #[wexel(bogus = 1)]
    B,
}

fn main() {}
