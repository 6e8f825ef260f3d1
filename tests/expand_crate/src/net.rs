//! Messages between peers. This is not a `mod.rs` file: its submodules'
//! files are under src/net/.
use wexel::{BorrowDecode, Decode, Encode};

pub mod wire;

// Outside an inline module a `#[path]` is relative to this file's directory.
#[path = "peer_table.rs"]
pub mod peers;

pub use peers::PeerId;

pub mod frames {
    // Inside an inline module of a non-`mod.rs` file a `#[path]` is relative
    // to src/net/frames/.
    #[path = "checksum.rs"]
    pub mod checksum;

    #[derive(wexel::Encode, wexel::Decode, Debug, PartialEq)]
    pub enum Frame {
        Ping(u64),
        Data { seq: u32, body: Vec<u8>, sum: checksum::Checksum },
        Close,
    }
}

#[derive(Debug, Encode, Decode)]
pub struct Message {
    pub from: PeerId,
    pub frame: frames::Frame,
}
