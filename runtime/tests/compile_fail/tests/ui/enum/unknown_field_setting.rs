// A key a field of a variant does not take is refused at the key, in tuple
// and in struct variants.
#[derive(wexel::Encode)]
enum Tuple {
    A(u8, #[wexel(skipped)] u8),
}

#[derive(wexel::Decode)]
enum Named {
    A,
    B {
        #[wexel(with_serde = "yes")]
        b: u8,
    },
}

fn main() {}
