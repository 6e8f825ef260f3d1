/// Decode alone also gives the BorrowDecode impl.
#[derive(wexel::Decode)]
pub enum Block {
    Empty,
    Extent { start: u64, len: u32 },
}

// On an inline module `#[path]` names the directory of its submodules.
#[path = "extents"]
pub mod ext {
    pub mod map;
}
