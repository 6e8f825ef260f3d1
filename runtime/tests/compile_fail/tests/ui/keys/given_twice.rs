// A key given twice in one attribute is refused at the second.
#[derive(wexel::Encode)]
struct SkipTwice(#[wexel(skip, skip)] u8);

#[derive(wexel::Decode)]
struct WithTwice {
    #[wexel(with = "a", with = "b")]
    a: u8,
}

#[derive(wexel::Encode)]
#[wexel(into = "u8", into = "u16")]
struct IntoTwice(u8);

#[derive(wexel::Decode)]
enum IndexTwice {
    #[wexel(index = 1, index = 2)]
    A,
}

fn main() {}
