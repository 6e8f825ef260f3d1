// Keys that exclude each other are refused at the later one.
#[derive(wexel::Encode)]
struct SkipAndSerde(#[wexel(skip, with_serde)] u8);

#[derive(wexel::Decode)]
struct SerdeAndSkip(#[wexel(with_serde, skip)] u8);

#[derive(wexel::Encode)]
struct SkipAndFunction(#[wexel(skip, encode_with = "put")] u8);

#[derive(wexel::Decode)]
struct SerdeAndModule(#[wexel(with_serde, with = "m")] u8);

#[derive(wexel::Decode)]
#[wexel(from = "u8", try_from = "u8")]
struct FromAndTryFrom(u8);

/// `default` only names how a skipped field is decoded.
#[derive(wexel::Decode)]
struct DefaultWithoutSkip {
    #[wexel(default = "make")]
    a: u8,
}

fn main() {}
