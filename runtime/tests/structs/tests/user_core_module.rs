//! A user module named `core` in the scope of the derives, as in a crate with
//! its own `src/core.rs`: generated code must still reach the standard
//! `core` crate. Built only with the feature `user-core-module`
//! (`cargo test -p wexel-struct-tests --features user-core-module`), because
//! the generated code names `core::result::Result` by a path that such a
//! module shadows and so does not compile yet.
#![cfg(feature = "user-core-module")]

/// The user's own module, with nothing the generated code looks for.
mod core {}

use wexel::{Decode, Encode};
use wexel_contract_tests::check::round_trip;

#[derive(Encode, Decode, Debug, PartialEq)]
struct Plain {
    value: u8,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Generic<T>(T);

#[test]
fn a_user_module_named_core() {
    assert_eq!(round_trip(&Plain { value: 1 }), vec![1]);
    assert_eq!(round_trip(&Generic(2u8)), vec![2]);
}
