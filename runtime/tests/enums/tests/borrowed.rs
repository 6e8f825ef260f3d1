//! Generic enums: lifetimes, borrowed fields read through `BorrowDecode`,
//! type and const parameters with their own bounds and where-clauses.

use core::fmt::Debug;
use core::marker::PhantomData;

use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, encode_both, expect, Encoded};
use wexel_contract_tests::support::Quote;

/// Borrowed fields, a borrowing serde field and an owned type parameter.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum Text<'a, T> {
    Borrowed(&'a str),
    Bytes { raw: &'a [u8] },
    Owned(T),
    Quoted(#[wexel(with_serde)] Quote<'a>),
    Nothing,
}

#[test]
fn borrowed_variants_round_trip_and_point_into_the_input() {
    let cases: Vec<(Text<'static, u16>, Encoded)> = vec![
        (
            Text::Borrowed("hi"),
            expect(|w| concat(&[&w.index(0), &w.len(2), b"hi"])),
        ),
        (
            Text::Bytes { raw: &[9, 8] },
            expect(|w| concat(&[&w.index(1), &w.len(2), &[9, 8]])),
        ),
        (Text::Owned(0x0102), expect(|w| concat(&[&w.index(2), &w.u16(0x0102)]))),
        (
            Text::Quoted(Quote { text: "q", line: 3 }),
            expect(|w| concat(&[&w.index(3), &w.len(1), b"q", &w.u32(3)])),
        ),
        (Text::Nothing, expect(|w| w.index(4))),
    ];
    for (value, expected) in &cases {
        assert_eq!(&borrow_round_trip!(value), expected, "{value:?}");
    }

    let value: Text<'_, u8> = Text::Bytes { raw: b"abc" };
    let bytes = wexel::encode_to_vec(&value).unwrap();
    match wexel::borrow_decode_from_slice::<Text<'_, u8>>(&bytes).unwrap().0 {
        Text::Bytes { raw } => assert!(bytes.as_ptr_range().contains(&raw.as_ptr())),
        other => panic!("decoded {other:?}"),
    }
}

/// Two lifetimes, one bounded by the other, a bounded type parameter with a
/// where-clause and a const parameter.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum Mixed<'a, 'b: 'a, T: Clone, const N: usize>
where
    T: Debug,
{
    Both(&'a str, &'b [u8]),
    Array { items: [T; N] },
}

#[test]
fn several_lifetimes_and_a_const_parameter() {
    let value: Mixed<'_, '_, u8, 3> = Mixed::Both("a", &[1]);
    assert_eq!(
        borrow_round_trip!(&value),
        expect(|w| concat(&[&w.index(0), &w.len(1), b"a", &w.len(1), &[1]]))
    );
    let value: Mixed<'_, '_, u8, 3> = Mixed::Array { items: [4, 5, 6] };
    assert_eq!(
        borrow_round_trip!(&value),
        expect(|w| concat(&[&w.index(1), &[4, 5, 6]]))
    );
}

/// A lifetime without borrowed data: `Decode` derives, and its `BorrowDecode`
/// twin ties '__de to 'a.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Marked<'a, T> {
    Value(T, PhantomData<&'a ()>),
    None,
}

/// An enum deriving only `Decode` as a field of one that borrows: the
/// `BorrowDecode` impl that comes with `Decode` is what the outer one uses.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum Outer<'a> {
    Inner(Marked<'a, u8>),
    Name(&'a str),
}

#[test]
fn decode_brings_borrow_decode_along() {
    let bytes = encode_both(&Marked::Value(7u32, PhantomData));
    assert_eq!(bytes, expect(|w| concat(&[&w.index(0), &w.u32(7)])));
    assert_eq!(
        wexel::decode_from_slice::<Marked<'_, u32>>(&bytes).unwrap(),
        (Marked::Value(7, PhantomData), bytes.len())
    );
    assert_eq!(borrow_round_trip!(&Marked::Value(7u32, PhantomData)), bytes);
    assert_eq!(borrow_round_trip!(&Marked::<u32>::None), expect(|w| w.index(1)));
    assert_eq!(
        borrow_round_trip!(&Outer::Inner(Marked::Value(1, PhantomData))),
        expect(|w| concat(&[&w.index(0), &w.index(0), &[1]]))
    );
    assert_eq!(
        borrow_round_trip!(&Outer::Name("n")),
        expect(|w| concat(&[&w.index(1), &w.len(1), b"n"]))
    );
}

/// `BorrowDecode` works for an enum without lifetimes too.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum Plain {
    A(u8),
}

#[test]
fn borrow_decode_without_lifetimes() {
    assert_eq!(
        borrow_round_trip!(&Plain::A(3)),
        expect(|w| concat(&[&w.index(0), &[3]]))
    );
}
