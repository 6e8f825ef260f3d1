// A key the type or the field does not take is refused at the key, whatever
// its value; keys are compared exactly (case and raw prefix included).
#[derive(wexel::Encode)]
#[wexel(crate)]
struct KeyWithoutValue;

#[derive(wexel::Encode)]
#[wexel(bounds = "", other = "x")]
struct OtherKey;

#[derive(wexel::Decode)]
#[wexel(Crate = "x")]
struct WrongCase;

#[derive(wexel::Decode)]
#[wexel(with_serde)]
struct FieldSettingOnTheType {
    a: u8,
}

#[derive(wexel::Encode)]
struct FieldSkip {
    #[wexel(skipped)]
    a: u8,
}

#[derive(wexel::Decode)]
struct FieldWithValue(#[wexel(with_serde = "yes")] u8);

#[derive(wexel::BorrowDecode)]
struct ContainerKeyOnAField {
    /// A doc comment does not stop the lookup.
    #[wexel(crate = "x")]
    a: u8,
}

#[derive(wexel::Encode)]
struct RawFlag {
    #[wexel(r#with_serde)]
    a: u8,
}

fn main() {}
