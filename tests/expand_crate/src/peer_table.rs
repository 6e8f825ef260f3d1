//! Loaded through `#[path]`, which makes it count as a `mod.rs` file: its
//! submodules' files are its siblings.
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash, wexel::Encode, wexel::Decode)]
pub struct PeerId(pub u32);

pub mod peer_state;
