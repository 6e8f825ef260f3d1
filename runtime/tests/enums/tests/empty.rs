//! An enum without variants: nothing can be encoded, and decoding fails
//! without reading anything.

use wexel::error::DecodeError;
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{expect, round_trip};

#[derive(Encode, Decode, Debug, PartialEq)]
enum Never {}

#[test]
fn decoding_an_empty_enum_is_an_error() {
    let expected = DecodeError::EmptyEnum {
        type_name: core::any::type_name::<Never>(),
    };
    assert!(core::any::type_name::<Never>().ends_with("Never"));
    for bytes in [&[][..], &[0, 0, 0, 0], &[1, 2, 3, 4, 5]] {
        assert_eq!(wexel::decode_from_slice::<Never>(bytes).unwrap_err(), expected);
        assert_eq!(wexel::borrow_decode_from_slice::<Never>(bytes).unwrap_err(), expected);
    }
}

#[test]
fn an_empty_enum_inside_other_types() {
    let expected = DecodeError::EmptyEnum {
        type_name: core::any::type_name::<Never>(),
    };
    assert_eq!(round_trip(&Option::<Never>::None), [0]);
    assert_eq!(round_trip(&Vec::<Never>::new()), expect(|w| w.len(0)));
    assert_eq!(wexel::decode_from_slice::<Option<Never>>(&[1]).unwrap_err(), expected);
}
