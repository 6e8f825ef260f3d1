// Every `wexel` attribute of an item is read: a key given again in a later
// attribute is refused at the second, and `#[wexel]` and `#[wexel = ..]`
// hold no settings.
#[derive(wexel::Encode)]
#[wexel(crate = "::wexel")]
#[wexel(crate = "::nonexistent")]
struct CrateTwice(u8);

#[derive(wexel::Decode)]
struct SerdeTwice {
    #[wexel(with_serde)]
    #[wexel(with_serde)]
    b: u8,
}

#[derive(wexel::Encode)]
#[wexel]
struct Bare(u8);

#[derive(wexel::Encode)]
#[wexel = "x"]
struct Assigned(u8);

fn main() {}
