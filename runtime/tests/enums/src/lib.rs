//! Enums with derived `Encode`, `Decode` and `BorrowDecode` impls. The types
//! live beside the tests in `tests/`, one file per topic; this crate only
//! gathers the helpers they share.

/// The bytes of a variant index in the default configuration, for inputs
/// that decoding must refuse.
pub fn index(i: u32) -> Vec<u8> {
    wexel_contract_tests::check::Wire::Standard.index(i)
}
