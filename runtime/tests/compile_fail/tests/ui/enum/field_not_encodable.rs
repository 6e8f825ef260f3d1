// A variant field whose type has no Encode impl: the generated encode arm
// needs one.
struct Opaque;

#[derive(wexel::Encode)]
enum Holder {
    Empty,
    Full { inner: Opaque },
}

fn main() {}
