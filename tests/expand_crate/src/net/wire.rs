use wexel::{BorrowDecode, Encode};

/// Borrows from the input: BorrowDecode only.
#[derive(BorrowDecode, Debug)]
pub struct View<'a> {
    pub name: &'a str,
    pub payload: &'a [u8],
}

// A union cannot be derived: the build reports it here.
#[derive(Encode)]
pub union Bits {
    pub word: u32,
    pub bytes: [u8; 4],
}

#[derive(Clone, Copy)]
pub union Raw {
    pub word: u32,
    pub halves: [u16; 2],
}

pub struct Unmarked(pub u8);

#[derive(Encode, wexel::Decode)]
pub struct Header {
    pub len: u32,
    pub kind: u8,
}
