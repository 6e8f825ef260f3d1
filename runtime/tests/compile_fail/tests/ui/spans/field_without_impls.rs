// A field whose type lacks the impl its statement needs is reported at the
// field: a named field at its name, a positional one at its type, in
// structs and enum variants, for Encode and Decode.
struct Plain;

#[derive(wexel::Decode)]
struct Named {
    ok: u8,
    plain: Plain,
}

#[derive(wexel::Encode)]
enum Variants {
    Tuple(u8, Plain),
    Named { plain: Plain },
}

#[derive(wexel::Decode)]
enum Decoded {
    Tuple(Plain),
}

fn main() {}
