#[derive(wexel::Encode, wexel::Decode)]
pub struct ExtentMap {
    pub entries: Vec<(u64, u32)>,
}
