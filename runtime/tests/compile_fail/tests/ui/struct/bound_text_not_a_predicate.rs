// A bound setting that lexes but is not a list of predicates is handed to
// the compiler as written, which reports it.
#[derive(wexel::Encode)]
#[wexel(bounds = "T Copy")]
struct Pair<T> {
    a: T,
}

fn main() {}
