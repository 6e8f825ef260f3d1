//! Enums in the generated shape: the u32 variant index, round trips and the
//! runtime's errors for unknown indexes and empty enums.

use wexel::error::{AllowedEnumVariants, DecodeError};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, expect, round_trip, Encoded, Wire};
use wexel_contract_tests::enums::{Level, Never, Shape, Text};
use wexel_contract_tests::support::{Meta, Quote};

/// Fixes the type parameter of a `Text` whose variant does not.
fn text(value: Text<'static, u8>) -> Text<'static, u8> {
    value
}

/// A variant index in the default configuration.
fn index(i: u32) -> Vec<u8> {
    Wire::Standard.index(i)
}

#[test]
fn variants_are_written_as_their_position_then_their_fields() {
    let meta = Meta {
        version: 1,
        tags: vec![],
    };
    let cases: Vec<(Encoded, Encoded)> = vec![
        (round_trip(&Shape::<u16>::Dot), expect(|w| w.index(0))),
        (
            round_trip(&Shape::<u16>::Line(5, 6)),
            expect(|w| concat(&[&w.index(1), &[5, 6]])),
        ),
        (
            round_trip(&Shape::Rect {
                w: 0x0201u16,
                h: 0x0403,
            }),
            expect(|w| concat(&[&w.index(2), &w.u16(0x0201), &w.u16(0x0403)])),
        ),
        (
            round_trip(&Shape::<u16>::Tagged("t".into(), meta)),
            expect(|w| concat(&[&w.index(3), &w.len(1), b"t", &w.u16(1), &w.len(0)])),
        ),
        // Discriminants do not move the index.
        (round_trip(&Level::Low), expect(|w| w.index(0))),
        (round_trip(&Level::High), expect(|w| w.index(1))),
        (
            borrow_round_trip!(&text(Text::Borrowed("hi"))),
            expect(|w| concat(&[&w.index(0), &w.len(2), b"hi"])),
        ),
        (
            borrow_round_trip!(&Text::Owned(Shape::<u8>::Dot)),
            expect(|w| concat(&[&w.index(1), &w.index(0)])),
        ),
        (
            borrow_round_trip!(&text(Text::Quoted {
                quote: Quote { text: "q", line: 2 }
            })),
            expect(|w| concat(&[&w.index(2), &w.len(1), b"q", &w.u32(2)])),
        ),
        (borrow_round_trip!(&text(Text::Blank {})), expect(|w| w.index(3))),
        (borrow_round_trip!(&text(Text::Nothing())), expect(|w| w.index(4))),
    ];
    for (bytes, expected) in cases {
        assert_eq!(bytes, expected);
    }
}

#[test]
fn borrowed_variant_fields_point_into_the_input() {
    let bytes = wexel::encode_to_vec(&text(Text::Borrowed("borrowed"))).unwrap();
    match wexel::borrow_decode_from_slice::<Text<'_, u8>>(&bytes).unwrap().0 {
        Text::Borrowed(text) => assert!(bytes.as_ptr_range().contains(&text.as_ptr())),
        other => panic!("decoded {other:?}"),
    }
}

#[test]
fn an_unknown_index_reports_the_enum_and_its_allowed_indexes() {
    let shape = |found| DecodeError::UnexpectedVariant {
        found,
        type_name: "Shape",
        allowed: &AllowedEnumVariants::Range { min: 0, max: 3 },
    };
    for found in [4, 5, u32::MAX] {
        let bytes = index(found);
        assert_eq!(wexel::decode_from_slice::<Shape<u8>>(&bytes).unwrap_err(), shape(found));
        assert_eq!(
            wexel::borrow_decode_from_slice::<Shape<u8>>(&bytes).unwrap_err(),
            shape(found)
        );
    }

    // With discriminants the allowed list names the positions, not the discriminant values.
    let level = DecodeError::UnexpectedVariant {
        found: 10,
        type_name: "Level",
        allowed: &AllowedEnumVariants::Allowed(&[0, 1]),
    };
    assert_eq!(wexel::decode_from_slice::<Level>(&index(10)).unwrap_err(), level);
    assert_eq!(
        level.to_string(),
        "unexpected variant index 10 for Level, allowed: 0, 1"
    );

    let text = wexel::borrow_decode_from_slice::<Text<'_, u8>>(&index(5)).unwrap_err();
    assert!(
        matches!(text, DecodeError::UnexpectedVariant { found: 5, type_name: "Text", allowed } if *allowed == AllowedEnumVariants::Range { min: 0, max: 4 })
    );

    // A short index is a truncation, not an unknown variant.
    assert_eq!(
        Wire::Fixed.decode::<Shape<u8>>(&[1, 0]).unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 2 }
    );
    assert_eq!(
        Wire::Standard.decode::<Shape<u8>>(&[0xf9, 0]).unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 2 }
    );
}

#[test]
fn an_empty_enum_never_decodes_and_reads_nothing() {
    let expected = DecodeError::EmptyEnum {
        type_name: core::any::type_name::<Never>(),
    };
    for bytes in [&[][..], &[0, 0, 0, 0], &[1, 2, 3, 4, 5]] {
        assert_eq!(wexel::decode_from_slice::<Never>(bytes).unwrap_err(), expected);
        assert_eq!(wexel::borrow_decode_from_slice::<Never>(bytes).unwrap_err(), expected);
    }
    // Nested, the empty enum makes only the inhabited shapes decodable.
    assert_eq!(round_trip(&Option::<Never>::None), [0]);
    assert_eq!(wexel::decode_from_slice::<Option<Never>>(&[1]).unwrap_err(), expected);
    assert_eq!(round_trip(&Vec::<Never>::new()), expect(|w| w.len(0)));
}

#[test]
fn serde_variant_fields_report_serde_errors() {
    // Meta's Vec<String> with a length past the input.
    for wire in Wire::BOTH {
        let bytes = concat(&[&wire.index(3), &wire.len(0), &wire.u16(1), &wire.len(u64::MAX)]);
        assert!(matches!(
            wire.decode::<Shape<u8>>(&bytes),
            Err(DecodeError::UnexpectedEnd { additional: usize::MAX })
        ));
    }
}
