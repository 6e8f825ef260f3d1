// A setting of the type takes a string literal (plain or raw): other
// literals, byte and C strings (raw ones too) and suffixed strings are
// refused at the literal.
#[derive(wexel::Encode)]
#[wexel(bounds = 5)]
struct Number<T>(T);

#[derive(wexel::Encode)]
#[wexel(crate = br"::wexel")]
struct RawByteString;

#[derive(wexel::Decode)]
#[wexel(decode_context = b"Ctx")]
struct ByteString;

#[derive(wexel::Decode)]
#[wexel(decode_bounds = 'T')]
struct Character<T>(T);

#[derive(wexel::BorrowDecode)]
#[wexel(borrow_decode_bounds = "T: Copy"suffix)]
struct Suffixed<T>(T);

#[derive(wexel::Encode)]
#[wexel(encode_bounds = c"T: Copy")]
struct CString<T>(T);

fn main() {}
