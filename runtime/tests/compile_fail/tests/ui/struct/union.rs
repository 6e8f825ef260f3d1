// A union is neither a struct nor an enum: refused at the keyword, after the
// attributes and the visibility.
#[derive(wexel::Encode)]
/// A union.
#[repr(C)]
pub union Bits {
    word: u32,
    bytes: [u8; 4],
}

#[derive(wexel::Decode)]
union Plain {
    a: u8,
}

fn main() {}
