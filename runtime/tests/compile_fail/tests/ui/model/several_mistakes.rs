// A type with several mistakes gets all of them in one build, each at its
// code, in source order.
#[derive(wexel::Encode, wexel::Decode)]
#[wexel(bound = "T: Clone", crate = "")]
enum Several<T> {
    #[wexel(index = -1)]
    A(#[wexel(with = "")] T),
    #[wexel(index = SOME_CONST)]
    B {
        #[wexel(skip, skip)]
        b: u8,
        #[wexel(decode_with = "a(")]
        c: u8,
    },
}

const SOME_CONST: u32 = 1;

fn main() {}
