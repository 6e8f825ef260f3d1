// With a fixed decoding context, the impl exists only for that context.
#[derive(wexel::Encode, wexel::Decode)]
#[wexel(decode_context = "u64")]
enum Fixed {
    A(u8),
}

fn main() {
    let _ = wexel::decode_from_slice::<Fixed>(&[0, 0, 0, 0, 1]);
}
