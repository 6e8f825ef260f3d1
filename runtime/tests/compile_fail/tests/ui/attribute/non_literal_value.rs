// A value that is not a literal is refused at the value: a path, a group, a
// macro fragment that is not a literal, or nothing after the `=` (then at
// the `=`).
#[derive(wexel::Encode)]
#[wexel(crate = my::path)]
struct Path;

#[derive(wexel::Decode)]
#[wexel(bounds = (T: Clone))]
struct Group<T>(T);

#[derive(wexel::Encode)]
#[wexel(crate =)]
struct Missing;

macro_rules! with_path {
    ($path:path) => {
        #[derive(wexel::Encode)]
        #[wexel(crate = $path)]
        struct Fragment;
    };
}

with_path!(wexel);

#[derive(wexel::BorrowDecode)]
struct OnAField {
    #[wexel(with_serde = yes)]
    a: u8,
}

fn main() {}
