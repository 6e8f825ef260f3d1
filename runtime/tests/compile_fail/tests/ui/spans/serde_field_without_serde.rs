// A `with_serde` field whose type lacks serde's traits is reported at the
// field.
struct Plain;

#[derive(wexel::Encode, wexel::Decode)]
enum Holder {
    Empty,
    Full {
        #[wexel(with_serde)]
        inner: Plain,
    },
}

fn main() {}
