// Tokens made from a setting's text are located at its string literal: a
// misspelt library path, an unknown context type and an unknown trait in a
// bound are reported there, not at the derive.
#[derive(wexel::Encode)]
#[wexel(crate = "::wexl")]
struct MisspeltPath(u8);

#[derive(wexel::Decode)]
#[wexel(decode_context = "NoSuchContext")]
struct UnknownContext(u8);

#[derive(wexel::Encode)]
#[wexel(bounds = "T: NoSuchTrait")]
struct UnknownTrait<T>(T);

fn main() {}
