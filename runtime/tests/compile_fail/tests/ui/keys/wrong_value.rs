// A value of the wrong kind is refused at the value; a missing value at the
// key.
#[derive(wexel::Encode)]
struct SkipWithAValue(#[wexel(skip = "yes")] u8);

#[derive(wexel::Decode)]
struct WithWithoutValue(#[wexel(with)] u8);

#[derive(wexel::Decode)]
struct DecodeWithANumber(#[wexel(decode_with = 5)] u8);

#[derive(wexel::Decode)]
#[wexel(from)]
struct FromWithoutValue(u8);

#[derive(wexel::Decode)]
enum IndexAsText {
    #[wexel(index = "1")]
    A,
}

#[derive(wexel::Encode)]
enum IndexBeyondU32 {
    #[wexel(index = 4294967296)]
    A,
}

#[derive(wexel::Encode)]
enum IndexWithAnotherSuffix {
    #[wexel(index = 1i64)]
    A,
}

fn main() {}
