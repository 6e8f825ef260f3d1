// A library path or context type that is not valid token text makes the
// generated code unreadable; the error has no place of its own in the
// input, so it is reported at the derive.
#[derive(wexel::Encode)]
#[wexel(crate = "::not valid(")]
struct Path;

#[derive(wexel::Decode)]
#[wexel(decode_context = "Ctx<]")]
struct Context;

fn main() {}
