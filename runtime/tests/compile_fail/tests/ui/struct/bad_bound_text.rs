// A bound setting that is not valid token text is reported at its string
// literal, for each of the settings and each derive that reads it.
#[derive(wexel::Encode)]
#[wexel(bounds = "T: (")]
struct Unclosed<T>(T);

#[derive(wexel::Encode)]
#[wexel(bounds = "T: Copy", encode_bounds = "T: Copy ]")]
struct Stray<T>(T);

#[derive(wexel::Decode)]
#[wexel(decode_bounds = "T: \"")]
struct Quote<T> {
    a: T,
}

// Only the BorrowDecode impl reads this setting; the Decode derive writes it.
#[derive(wexel::Decode)]
#[wexel(borrow_decode_bounds = "'__de: 'a, }")]
struct Borrowing<'a, T> {
    a: &'a str,
    b: T,
}

#[derive(wexel::BorrowDecode)]
#[wexel(bounds = "T: '")]
struct Apostrophe<T>(T);

fn main() {}
