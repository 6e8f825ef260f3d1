// Per-field functions: `with` names a module of three functions, the
// `*_with` keys one function each and win over `with` for their trait.
// Without `borrow_decode_with`, BorrowDecode uses `with`'s borrow_decode,
// else the decode function. A type parameter named only by fields with a
// function for the trait gets no predicate in that impl.
struct Stamped<T> {
    #[wexel(with = "stamp")]
    at: T,
    #[wexel(encode_with = "codec::put", decode_with = "codec::get")]
    count: u64,
    #[wexel(with = "stamp", decode_with = "stamp::decode_checked")]
    checked: Stamp,
}

struct Pair(#[wexel(borrow_decode_with = "borrowed")] u8, #[wexel(encode_with = "crate::put")] u16);

enum Event<T, U> {
    At(#[wexel(with = "stamp")] T, U),
    Named {
        #[wexel(decode_with = "get", encode_with = "put")]
        value: T,
    },
}
