//! Enums with derived `Encode`, `Decode` and `BorrowDecode` impls. The types
//! live beside the tests in `tests/`, one file per topic; this crate only
//! gathers the helpers they share.

/// The four little-endian bytes of a variant index, as the derives write it.
pub fn index(i: u32) -> [u8; 4] {
    i.to_le_bytes()
}
