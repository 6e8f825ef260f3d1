//! A user module named `core` in the scope of the derives, as in a crate with
//! its own `src/core.rs`: generated code must still reach the standard
//! `core` crate, so it names it as `::core`.

/// The user's own module, with nothing the generated code looks for.
mod core {}

use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, expect, round_trip};

#[derive(Encode, Decode, Debug, PartialEq)]
struct Plain {
    value: u8,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Generic<T>(T);

// Enums also name `Result`, `type_name` and `unreachable!` from `core`.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Choice {
    Off,
    On(u8),
}

#[derive(Encode, Decode, Debug, PartialEq)]
enum Never {}

#[test]
fn a_user_module_named_core() {
    assert_eq!(round_trip(&Plain { value: 1 }), vec![1]);
    assert_eq!(round_trip(&Generic(2u8)), vec![2]);
    assert_eq!(round_trip(&Choice::On(3)), expect(|w| concat(&[&w.index(1), &[3]])));
    assert_eq!(round_trip(&Choice::Off), expect(|w| w.index(0)));
    assert!(matches!(
        wexel::decode_from_slice::<Never>(&[]),
        Err(wexel::error::DecodeError::EmptyEnum { .. })
    ));
}
