// A library path or context type that is not valid token text would make
// the generated code unreadable; it is reported at its string.
#[derive(wexel::Encode)]
#[wexel(crate = "::not valid(")]
struct Path;

#[derive(wexel::Decode)]
#[wexel(decode_context = "Ctx<]")]
struct Context;

fn main() {}
