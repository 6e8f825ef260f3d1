//! Explicit discriminants keep their meaning for the compiler but never move
//! the written index, and they switch the unexpected-variant error to the
//! list of positional indexes.

use wexel::error::{AllowedEnumVariants, DecodeError};
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, expect, round_trip};
use wexel_enum_tests::index;

const CONST: isize = 4;

/// Every form of discriminant expression, with values out of declaration order.
#[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
enum Level {
    Literal = 10,
    Negative = -3,
    Sum = 1 + 2,
    Constant = CONST,
    NegatedConstant = -CONST,
    Shifted = (1 << 3),
    Hex = 0x20,
    Next,
}

const LEVELS: [Level; 8] = [
    Level::Literal,
    Level::Negative,
    Level::Sum,
    Level::Constant,
    Level::NegatedConstant,
    Level::Shifted,
    Level::Hex,
    Level::Next,
];

#[test]
fn the_index_is_the_position_whatever_the_discriminant() {
    let discriminants: Vec<isize> = LEVELS.iter().map(|&level| level as isize).collect();
    assert_eq!(discriminants, [10, -3, 3, 4, -4, 8, 32, 33]);
    for (position, level) in LEVELS.iter().enumerate() {
        assert_eq!(round_trip(level), expect(|w| w.index(position as u32)), "{level:?}");
    }
}

#[test]
fn the_allowed_list_holds_the_positions_not_the_discriminants() {
    let allowed = &AllowedEnumVariants::Allowed(&[0, 1, 2, 3, 4, 5, 6, 7]);
    // 10 is a discriminant, but not a position.
    for found in [8, 10, u32::MAX] {
        let expected = DecodeError::UnexpectedVariant {
            found,
            type_name: "Level",
            allowed,
        };
        assert_eq!(wexel::decode_from_slice::<Level>(&index(found)).unwrap_err(), expected);
        assert_eq!(
            wexel::borrow_decode_from_slice::<Level>(&index(found)).unwrap_err(),
            expected
        );
    }
}

/// Discriminants on variants with fields (which need a primitive representation).
#[derive(Encode, Decode, Debug, PartialEq)]
#[repr(u8)]
enum Tagged {
    Byte(u8) = 200,
    Pair { a: u16, b: i8 } = 7u8,
    Bare,
}

#[test]
fn variants_with_fields_and_discriminants() {
    assert_eq!(round_trip(&Tagged::Byte(1)), expect(|w| concat(&[&w.index(0), &[1]])));
    assert_eq!(
        round_trip(&Tagged::Pair { a: 2, b: -1 }),
        expect(|w| concat(&[&w.index(1), &w.u16(2), &[0xff]]))
    );
    assert_eq!(round_trip(&Tagged::Bare), expect(|w| w.index(2)));
    assert_eq!(
        wexel::decode_from_slice::<Tagged>(&index(200)).unwrap_err(),
        DecodeError::UnexpectedVariant {
            found: 200,
            type_name: "Tagged",
            allowed: &AllowedEnumVariants::Allowed(&[0, 1, 2])
        }
    );
}

/// One discriminant among plain variants is enough to switch to the list.
#[derive(Encode, Decode, Debug, PartialEq)]
enum OneSet {
    A,
    B = 5,
}

#[test]
fn a_single_discriminant_switches_to_the_list() {
    assert_eq!(round_trip(&OneSet::B), expect(|w| w.index(1)));
    assert_eq!(
        wexel::decode_from_slice::<OneSet>(&index(5)).unwrap_err(),
        DecodeError::UnexpectedVariant {
            found: 5,
            type_name: "OneSet",
            allowed: &AllowedEnumVariants::Allowed(&[0, 1])
        }
    );
}
