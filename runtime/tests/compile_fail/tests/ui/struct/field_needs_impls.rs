// Every field's type needs the impls the derives call: a plain field its
// wexel impls, a borrowed field BorrowDecode rather than Decode, a serde
// field serde's traits.
struct Plain;

#[derive(wexel::Encode)]
struct Holder {
    plain: Plain,
}

#[derive(wexel::Decode)]
struct Borrowed<'a> {
    text: &'a str,
}

#[derive(wexel::Encode)]
struct NotSerde(#[wexel(with_serde)] Plain);

fn main() {}
