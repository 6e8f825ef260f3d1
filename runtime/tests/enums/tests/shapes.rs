//! Unit, tuple and struct variants: the bytes each writes, round trips
//! through both decoding traits, and the error for an index past the last
//! variant.

use wexel::error::{AllowedEnumVariants, DecodeError};
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, len, round_trip};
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
    let cases: Vec<(Shape<u16>, Vec<u8>)> = vec![
        (Shape::Dot, index(0).to_vec()),
        (Shape::Line(5, 6), concat(&[&index(1), &[5, 6]])),
        (Shape::Rect { w: 0x0201, h: 0x0403 }, concat(&[&index(2), &[1, 2, 3, 4]])),
        (Shape::Empty(), index(3).to_vec()),
        (Shape::Blank {}, index(4).to_vec()),
        (Shape::Nested(None, vec![]), concat(&[&index(5), &[0], &len(0)])),
        (
            Shape::Nested(Some(Box::new(Shape::Line(1, 2))), vec![7]),
            concat(&[&index(5), &[1], &index(1), &[1, 2], &len(1), &[7, 0]]),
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
        assert_eq!(wexel::decode_from_slice::<Shape<u8>>(&index(found)).unwrap_err(), expected);
        assert_eq!(wexel::borrow_decode_from_slice::<Shape<u8>>(&index(found)).unwrap_err(), expected);
    }
    // Three bytes are not an index at all.
    assert_eq!(
        wexel::decode_from_slice::<Shape<u8>>(&[0, 0, 0]).unwrap_err(),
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
    assert_eq!(round_trip(&Single::Only { value: 9 }), concat(&[&index(0), &9u32.to_le_bytes()]));
    assert_eq!(
        wexel::decode_from_slice::<Single>(&index(1)).unwrap_err(),
        DecodeError::UnexpectedVariant { found: 1, type_name: "Single", allowed: &AllowedEnumVariants::Range { min: 0, max: 0 } }
    );
}
