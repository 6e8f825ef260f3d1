#[derive(wexel::Encode, wexel::Decode)]
pub struct Leaf<T> {
    pub value: T,
}
