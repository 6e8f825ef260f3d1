// What each message says after its first words: the key, where it was
// found, the key meant for a near miss, what a value must be.
#[derive(wexel::Encode)]
#[wexel(bound = "T: Clone")]
struct NearMiss<T>(T);

#[derive(wexel::Encode)]
struct FieldNearMiss(#[wexel(with_serd)] u8);

#[derive(wexel::Decode)]
enum IndexNotALiteral {
    #[wexel(index = SOME_CONST)]
    A,
}

const SOME_CONST: u32 = 1;

#[derive(wexel::Encode)]
struct EmptyWith(#[wexel(with = "")] u8);

#[derive(wexel::Decode)]
struct EmptyDefault(#[wexel(skip, default = "")] u8);

#[derive(wexel::Decode)]
#[wexel(from = "")]
struct EmptyFrom(u8);

#[derive(wexel::Decode)]
#[wexel(decode_context = "Ctx<(>")]
struct NotTokens(u8);

fn main() {}
