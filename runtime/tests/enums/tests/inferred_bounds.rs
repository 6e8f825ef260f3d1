//! The default bounds of enums, read from the variants' field types: a
//! parameter used only through an associated type or inside `PhantomData`
//! needs no impls of its own, and a variant borrowing for `'static` decodes
//! from `'static` input.

use core::marker::PhantomData;

use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::check::{check_borrow_decode_in, concat, expect, round_trip, Wire};

/// No impls of its own.
#[derive(Debug, PartialEq)]
struct NoImpls;

pub trait Unit {
    type Repr;
}

impl Unit for NoImpls {
    type Repr = u16;
}

#[derive(Encode, Decode, Debug, PartialEq)]
enum Measure<U: Unit, M> {
    Value(U::Repr),
    Qualified { value: <U as Unit>::Repr },
    Marked(PhantomData<M>),
}

#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum StaticEnum<'a> {
    Borrowed(&'a str),
    Static { s: &'static str },
}

#[test]
fn parameters_used_only_by_associated_types_and_phantoms() {
    type M = Measure<NoImpls, NoImpls>;
    assert_eq!(
        round_trip(&M::Value(0x0201)),
        expect(|w| concat(&[&w.index(0), &w.u16(0x0201)]))
    );
    assert_eq!(
        round_trip(&M::Qualified { value: 3 }),
        expect(|w| concat(&[&w.index(1), &w.u16(3)]))
    );
    assert_eq!(round_trip(&M::Marked(PhantomData)), expect(|w| w.index(2)));
}

#[test]
fn static_variants_decode_from_static_input() {
    for value in [StaticEnum::Borrowed("a"), StaticEnum::Static { s: "bc" }] {
        for w in Wire::BOTH {
            let bytes: &'static [u8] = Vec::leak(w.encode(&value).unwrap());
            check_borrow_decode_in(w, &value, bytes);
            let expected = match value {
                StaticEnum::Borrowed(_) => concat(&[&w.index(0), &w.len(1), b"a"]),
                StaticEnum::Static { .. } => concat(&[&w.index(1), &w.len(2), b"bc"]),
            };
            assert_eq!(bytes, expected);
        }
    }
}
