// A variant that borrows from the input cannot be decoded into an owned
// value: `Decode` is refused, `BorrowDecode` is the derive to use.
#[derive(wexel::Decode)]
enum Text<'a> {
    Borrowed(&'a str),
    Owned(String),
}

fn main() {}
