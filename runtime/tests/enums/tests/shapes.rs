//! Unit, tuple and struct variants: the bytes each writes, round trips
//! through both decoding traits, and the error for an index past the last
//! variant.

use wexel::error::{AllowedEnumVariants, DecodeError};
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, expect, round_trip, Encoded};
use wexel_enum_tests::index;

#[derive(Encode, Decode, Clone, Debug, PartialEq)]
enum Shape<T> {
    Dot,
    Line(u8, u8),
    Rect { w: T, h: T },
    Empty(),
    Blank {},
    Nested(Option<Box<Shape<T>>>, Vec<T>),
}

#[test]
fn each_variant_writes_its_position_then_its_fields() {
    let cases: Vec<(Shape<u16>, Encoded)> = vec![
        (Shape::Dot, expect(|w| w.index(0))),
        (Shape::Line(5, 6), expect(|w| concat(&[&w.index(1), &[5, 6]]))),
        (
            Shape::Rect { w: 0x0201, h: 0x0403 },
            expect(|w| concat(&[&w.index(2), &w.u16(0x0201), &w.u16(0x0403)])),
        ),
        (Shape::Empty(), expect(|w| w.index(3))),
        (Shape::Blank {}, expect(|w| w.index(4))),
        (
            Shape::Nested(None, vec![]),
            expect(|w| concat(&[&w.index(5), &[0], &w.len(0)])),
        ),
        (
            Shape::Nested(Some(Box::new(Shape::Line(1, 2))), vec![7]),
            expect(|w| concat(&[&w.index(5), &[1], &w.index(1), &[1, 2], &w.len(1), &w.u16(7)])),
        ),
    ];
    for (value, expected) in cases {
        assert_eq!(round_trip(&value), expected, "{value:?}");
    }
}

#[test]
fn an_index_past_the_last_variant_is_an_unexpected_variant() {
    for found in [6, 7, u32::MAX] {
        let expected = DecodeError::UnexpectedVariant {
            found,
            type_name: "Shape",
            allowed: &AllowedEnumVariants::Range { min: 0, max: 5 },
        };
        assert_eq!(
            wexel::decode_from_slice::<Shape<u8>>(&index(found)).unwrap_err(),
            expected
        );
        assert_eq!(
            wexel::borrow_decode_from_slice::<Shape<u8>>(&index(found)).unwrap_err(),
            expected
        );
    }
    // Bytes cut short are not an index at all.
    for cut in [&[0xfa, 0, 0, 0][..], &[0xf0]] {
        assert_eq!(
            wexel::decode_from_slice::<Shape<u8>>(cut).unwrap_err(),
            DecodeError::UnexpectedEnd { additional: 1 }
        );
    }
    assert_eq!(
        wexel::decode_from_slice_with_config::<Shape<u8>, _, _>(
            &[0, 0, 0],
            (),
            wexel::Limits::new(),
            wexel::config::FixedWidth
        )
        .unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
}

/// A single variant still writes its index, and any other index is refused.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Single {
    Only { value: u32 },
}

#[test]
fn a_single_variant_enum_has_the_range_zero_to_zero() {
    assert_eq!(
        round_trip(&Single::Only { value: 9 }),
        expect(|w| concat(&[&w.index(0), &w.u32(9)]))
    );
    assert_eq!(
        wexel::decode_from_slice::<Single>(&index(1)).unwrap_err(),
        DecodeError::UnexpectedVariant {
            found: 1,
            type_name: "Single",
            allowed: &AllowedEnumVariants::Range { min: 0, max: 0 }
        }
    );
}
