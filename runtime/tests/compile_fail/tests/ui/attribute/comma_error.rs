// After `key = "value"` only `,` or the end of the list may follow; the
// error points at the token found there.
#[derive(wexel::Encode)]
#[wexel(crate = "a" bounds = "b")]
struct MissingComma;

#[derive(wexel::Decode)]
#[wexel(decode_context = "Ctx"; bounds = "")]
struct Semicolon;

#[derive(wexel::Encode)]
struct OnAField {
    #[wexel(with_serde = "yes" with_serde)]
    a: u8,
}

fn main() {}
