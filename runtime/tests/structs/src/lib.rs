//! Structs with derived `Encode`, `Decode` and `BorrowDecode` impls. The types
//! live beside the tests in `tests/`, one file per topic.
