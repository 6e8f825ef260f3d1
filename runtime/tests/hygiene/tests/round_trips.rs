//! The definitions of the crate encode what they hold, in declaration
//! order, and decode back: macro-made names, the shadowed `u32`, packed
//! structs (encoded from copies), deprecated items and settings written as
//! raw or escaped strings.
#![deny(warnings)]
#![allow(deprecated)]

use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, expect, round_trip};
use wexel_hygiene_tests::{deprecated, macro_made, packed, setting_strings, shadowed_u32};

#[test]
fn macro_made_names_encode_their_own_fields() {
    use macro_made::*;
    assert_eq!(
        round_trip(&Outside::V { outside: 7 }),
        expect(|w| concat(&[&w.index(0), &[7]]))
    );
    assert_eq!(
        round_trip(&Outside::W {
            outside: 0x0201,
            second: 3
        }),
        expect(|w| concat(&[&w.index(1), &w.u16(0x0201), &[3]]))
    );
    assert_eq!(
        round_trip(&Encoder::W {
            encoder: 0x0504,
            second: 6
        }),
        expect(|w| concat(&[&w.index(1), &w.u16(0x0504), &[6]]))
    );
    assert_eq!(
        round_trip(&OutsideStruct {
            outside: 1,
            other: 0x0302
        }),
        expect(|w| concat(&[&[1], &w.u16(0x0302)]))
    );
    assert_eq!(
        borrow_round_trip!(&Positional::Given(0x0403_0201, "a")),
        expect(|w| concat(&[&w.index(0), &w.u32(0x0403_0201), &w.len(1), b"a"]))
    );
    assert_eq!(
        round_trip(&PositionalStruct::new(0x0403_0201, 5)),
        expect(|w| concat(&[&w.u32(0x0403_0201), &[5]]))
    );
    assert_eq!(
        round_trip(&Inside::V { inside: 9 }),
        round_trip(&Written::V { written: 9 })
    );
    assert_eq!(round_trip(&Inside::T(1, 0x0302)), round_trip(&Written::T(1, 0x0302)));
}

#[test]
fn the_variant_index_is_the_primitive_u32_whatever_the_module_calls_u32() {
    assert_eq!(
        round_trip(&shadowed_u32::Shape::Line(1, 2)),
        expect(|w| concat(&[&w.index(1), &[1, 2]]))
    );
    assert_eq!(
        round_trip(&shadowed_u32::glob::Level::High { by: 3 }),
        expect(|w| concat(&[&w.index(1), &[3]]))
    );
}

#[test]
fn packed_structs_encode_each_field_from_a_copy() {
    use packed::*;
    assert_eq!(
        round_trip(&Header { a: 1, b: 0x0504_0302 }),
        expect(|w| concat(&[&[1], &w.u32(0x0504_0302)]))
    );
    assert_eq!(round_trip(&Pair(9, 1)), expect(|w| concat(&[&[9], &w.u64(1)])));
    let with_serde = WithSerde {
        value: 7u8,
        stamp: Stamp(0x0201),
    };
    let bytes = round_trip(&with_serde);
    assert_eq!(bytes[0], 7);
    assert_eq!(
        round_trip(&Made {
            made: 0x0403_0201,
            tail: 5
        }),
        expect(|w| concat(&[&w.u32(0x0403_0201), &[5]]))
    );
    assert_eq!(
        round_trip(&Keyed {
            cache: 0,
            value: 3,
            tail: 0x0403_0201
        }),
        expect(|w| concat(&[&[6], &w.u32(0x0403_0201)]))
    );
    assert_eq!(round_trip(&AllSkipped { a: 0 }), Vec::<u8>::new());
}

#[test]
fn deprecated_items_encode_like_any_other() {
    use deprecated::*;
    assert_eq!(round_trip(&Versioned::Old(4)), expect(|w| concat(&[&w.index(0), &[4]])));
    assert_eq!(
        round_trip(&Versioned::New { value: 0x0201 }),
        expect(|w| concat(&[&w.index(1), &w.u16(0x0201)]))
    );
    assert_eq!(
        round_trip(&Retired::B { b: 2 }),
        expect(|w| concat(&[&w.index(1), &[2]]))
    );
    assert_eq!(
        borrow_round_trip!(&Record { old: "", new: 3 }),
        expect(|w| concat(&[&w.len(0), &[3]]))
    );
    assert_eq!(round_trip(&Gone(8)), vec![8]);
}

#[test]
fn raw_and_escaped_setting_strings_take_effect() {
    use setting_strings::*;
    assert_eq!(round_trip(&RawPath(1)), vec![1]);
    assert_eq!(round_trip(&RawBounds(2u8)), vec![2]);
    assert_eq!(
        round_trip(&Continued::<u8, u16>::B(0x0201)),
        expect(|w| concat(&[&w.index(1), &w.u16(0x0201)]))
    );
    // decode_context "()" (escaped): decodes with the unit context only.
    assert_eq!(round_trip(&Escaped { a: 3 }), vec![3]);
}
