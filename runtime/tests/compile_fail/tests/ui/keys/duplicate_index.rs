// Two variants with one tag: the second is refused, at its index or, for a
// variant at that position without one, at its name.
#[derive(wexel::Encode)]
enum SameTag {
    #[wexel(index = 3)]
    A,
    #[wexel(index = 3)]
    B,
}

#[derive(wexel::Decode)]
enum TagMeetsPosition {
    #[wexel(index = 1)]
    A,
    B,
}

fn main() {}
