//! Names in the user's code that meet the names of the generated code: field
//! names equal to the generated method's argument or to paths it uses, and
//! prelude names shadowed by the user's own items.

// The generated code must not depend on these prelude names.
#![allow(dead_code, non_camel_case_types, non_snake_case)]
struct Result;
struct Ok;
struct Err;
struct Option;
struct Some;
struct None;

use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, expect, round_trip, Encoded};

/// Field names that the generated methods also use: `encoder` is the encode
/// method's argument, the others name paths, types or decode's locals.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Clash {
    Encoder {
        encoder: u8,
        other: u8,
    },
    RawEncoder {
        r#encoder: u16,
    },
    SerdeEncoder {
        #[wexel(with_serde)]
        encoder: u8,
    },
    Fresh {
        __binding_encoder: u8,
        encoder: u8,
    },
    Paths {
        core: u8,
        u32: u8,
        decoder: u8,
        variant: u8,
        variant_index: u8,
        __E: u8,
        __D: u8,
        field_0: u8,
    },
    Keywords {
        r#type: u8,
        r#match: u8,
    },
}

/// Variants named like prelude items, reached through `Self::`.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Outcome {
    Ok(u8),
    Err { encoder: u8 },
    Some,
    None(),
    Result {},
}

#[test]
fn fields_named_like_generated_names_round_trip() {
    let cases: Vec<(Clash, Encoded)> = vec![
        (
            Clash::Encoder { encoder: 1, other: 2 },
            expect(|w| concat(&[&w.index(0), &[1, 2]])),
        ),
        (
            Clash::RawEncoder { encoder: 0x0403 },
            expect(|w| concat(&[&w.index(1), &w.u16(0x0403)])),
        ),
        (
            Clash::SerdeEncoder { encoder: 5 },
            expect(|w| concat(&[&w.index(2), &[5]])),
        ),
        (
            Clash::Fresh {
                __binding_encoder: 6,
                encoder: 7,
            },
            expect(|w| concat(&[&w.index(3), &[6, 7]])),
        ),
        (
            Clash::Paths {
                core: 1,
                u32: 2,
                decoder: 3,
                variant: 4,
                variant_index: 5,
                __E: 6,
                __D: 7,
                field_0: 8,
            },
            expect(|w| concat(&[&w.index(4), &[1, 2, 3, 4, 5, 6, 7, 8]])),
        ),
        (
            Clash::Keywords { r#type: 9, r#match: 10 },
            expect(|w| concat(&[&w.index(5), &[9, 10]])),
        ),
    ];
    for (value, expected) in cases {
        assert_eq!(round_trip(&value), expected, "{value:?}");
    }
}

#[test]
fn variants_named_like_prelude_items_round_trip() {
    let cases: Vec<(Outcome, Encoded)> = vec![
        (Outcome::Ok(1), expect(|w| concat(&[&w.index(0), &[1]]))),
        (Outcome::Err { encoder: 2 }, expect(|w| concat(&[&w.index(1), &[2]]))),
        (Outcome::Some, expect(|w| w.index(2))),
        (Outcome::None(), expect(|w| w.index(3))),
        (Outcome::Result {}, expect(|w| w.index(4))),
    ];
    for (value, expected) in cases {
        assert_eq!(round_trip(&value), expected, "{value:?}");
    }
}

/// An enum written by a declarative macro, whose fragments reach the derive
/// wrapped in invisible groups.
macro_rules! declare {
    ($(#[$meta:meta])* $vis:vis enum $name:ident { $first:ident($ty:ty), $second:ident { $field:ident: $fty:ty } = $value:expr }) => {
        $(#[$meta])*
        #[derive(Encode, Decode, Debug, PartialEq)]
        $vis enum $name {
            $first($ty),
            $second { $field: $fty } = $value,
        }
    };
}

declare! {
    #[repr(u8)]
    pub enum Generated { First(u16), Second { encoder: Vec<u8> } = 3 }
}

#[test]
fn an_enum_from_a_declarative_macro() {
    assert_eq!(
        round_trip(&Generated::First(0x0201)),
        expect(|w| concat(&[&w.index(0), &w.u16(0x0201)]))
    );
    assert_eq!(
        round_trip(&Generated::Second { encoder: vec![7] }),
        expect(|w| concat(&[&w.index(1), &w.u64(1), &[7]]))
    );
}
