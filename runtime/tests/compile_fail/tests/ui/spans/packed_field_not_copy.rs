// A packed struct's fields are encoded from copies: a field whose type is
// not Copy is reported at the field.
#[derive(wexel::Encode)]
#[repr(C, packed)]
struct Header {
    tag: u8,
    name: String,
}

#[derive(wexel::Encode)]
#[repr(packed(2))]
struct Tuple(u8, Vec<u8>);

fn main() {}
