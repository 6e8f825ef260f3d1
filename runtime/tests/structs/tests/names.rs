//! Names in the user's code that meet the names of the generated code:
//! prelude items and the runtime's own names shadowed by the user's items,
//! and fields named like the generated methods' arguments and paths.

// The generated code must not depend on these names.
#![allow(dead_code, non_camel_case_types, non_snake_case)]
struct Result;
struct Ok;
struct Err;
struct Option;
struct Some;
struct None;
struct Encode;
struct Decode;
struct BorrowDecode;
struct Encoder;
struct Decoder;
struct DecodeError;
struct EncodeError;
struct u32;
/// A module named like the runtime: generated paths start with `::wexel`,
/// which always means the crate.
mod wexel {}

use wexel_contract_tests::check::{concat, encode_both, expect, round_trip};

/// Field names that the generated methods also use: `encoder` and `decoder`
/// are their arguments, the others name their generic parameters, paths and
/// positional bindings.
#[derive(::wexel::Encode, ::wexel::Decode, Debug, PartialEq)]
struct Clash {
    encoder: u8,
    decoder: u8,
    __E: u8,
    __D: u8,
    __Context: u8,
    core: u8,
    wexel: u8,
    field_0: u8,
    r#type: u8,
}

/// Positional fields, and type parameters named like the runtime's traits.
#[derive(::wexel::Encode, ::wexel::Decode, Debug, PartialEq)]
struct Positional<Encode, Decode>(Encode, Decode, std::option::Option<Decode>);

/// A borrowing struct whose lifetime is named like the runtime's.
#[derive(::wexel::Encode, ::wexel::BorrowDecode, Debug, PartialEq)]
struct Lifetimes<'de, 'a> {
    a: &'a str,
    de: &'de [u8],
}

/// Type parameters and a lifetime named like the ones the generated code
/// introduces: the generated names give way to the item's own.
#[derive(::wexel::Encode, ::wexel::Decode, Debug, PartialEq)]
struct GeneratedNames<__Context, __D, __E, __field_0>(__Context, __D, __E, __field_0);

#[derive(::wexel::Encode, ::wexel::BorrowDecode, Debug, PartialEq)]
struct GeneratedLifetime<'__de, __Context> {
    text: &'__de str,
    value: __Context,
}

#[derive(::wexel::Encode, ::wexel::Decode, Debug, PartialEq)]
enum GeneratedInAnEnum<__Context, __D> {
    A(__Context),
    B { d: __D },
}

#[test]
fn generated_names_give_way_to_the_items_own() {
    assert_eq!(round_trip(&GeneratedNames(1u8, 2u8, 3u8, 4u8)), vec![1, 2, 3, 4]);
    assert_eq!(
        round_trip(&GeneratedInAnEnum::<u8, u8>::B { d: 5 }),
        expect(|w| concat(&[&w.index(1), &[5]]))
    );
    let value = GeneratedLifetime { text: "a", value: 6u8 };
    let bytes = encode_both(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"a", &[6]])));
    wexel_contract_tests::check::check_borrow_decode(&value, &bytes);
}

#[test]
fn shadowed_names_and_clashing_fields() {
    let value = Clash {
        encoder: 1,
        decoder: 2,
        __E: 3,
        __D: 4,
        __Context: 5,
        core: 6,
        wexel: 7,
        field_0: 8,
        r#type: 9,
    };
    assert_eq!(round_trip(&value), vec![1, 2, 3, 4, 5, 6, 7, 8, 9]);
    assert_eq!(
        round_trip(&Positional(1u8, 2u16, std::option::Option::Some(3u16))),
        expect(|w| concat(&[&[1], &w.u16(2), &[1], &w.u16(3)]))
    );

    let value = Lifetimes { a: "a", de: &[1] };
    let bytes = encode_both(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"a", &w.len(1), &[1]])));
    wexel_contract_tests::check::check_borrow_decode(&value, &bytes);
}
