// A bound setting that is not valid token text is reported at its string
// literal.
#[derive(wexel::Encode)]
#[wexel(encode_bounds = "T: (")]
enum Unclosed<T> {
    A(T),
}

// The Decode derive also writes the BorrowDecode impl, so its own setting is
// read by it.
#[derive(wexel::Decode)]
#[wexel(borrow_decode_bounds = "T: ]")]
enum Stray<T> {
    A(T),
}

fn main() {}
