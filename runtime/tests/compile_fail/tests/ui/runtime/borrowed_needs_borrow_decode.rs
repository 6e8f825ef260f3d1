// A borrowing type is only BorrowDecode: decoding it into an owned value is refused.
fn main() {
    let bytes = wexel::encode_to_vec("text").unwrap();
    let _ = wexel::decode_from_slice::<&str>(&bytes);
    let _ = wexel::borrow_decode_from_slice::<&str>(&bytes);
}
