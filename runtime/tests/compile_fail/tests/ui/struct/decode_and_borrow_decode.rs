// The Decode derive writes the BorrowDecode impl as well, so deriving both
// gives the type two of them.
#[derive(wexel::Decode, wexel::BorrowDecode)]
struct Twice {
    a: u8,
}

fn main() {}
