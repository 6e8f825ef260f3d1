// A type without an Encode impl cannot be encoded.
struct Plain {
    value: u8,
}

fn main() {
    let plain = Plain { value: 1 };
    let _ = wexel::encode_to_vec(&plain);
    let _ = plain.value;
}
