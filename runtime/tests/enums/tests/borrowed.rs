//! Generic enums: lifetimes, borrowed fields read through `BorrowDecode`,
//! type and const parameters with their own bounds and where-clauses.

use core::fmt::Debug;
use core::marker::PhantomData;

use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, len};
use wexel_contract_tests::support::Quote;
use wexel_enum_tests::index;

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
    let cases: Vec<(Text<'static, u16>, Vec<u8>)> = vec![
        (Text::Borrowed("hi"), concat(&[&index(0), &len(2), b"hi"])),
        (Text::Bytes { raw: &[9, 8] }, concat(&[&index(1), &len(2), &[9, 8]])),
        (Text::Owned(0x0102), concat(&[&index(2), &[2, 1]])),
        (Text::Quoted(Quote { text: "q", line: 3 }), concat(&[&index(3), &len(1), b"q", &3u32.to_le_bytes()])),
        (Text::Nothing, index(4).to_vec()),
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
    assert_eq!(borrow_round_trip!(&value), concat(&[&index(0), &len(1), b"a", &len(1), &[1]]));
    let value: Mixed<'_, '_, u8, 3> = Mixed::Array { items: [4, 5, 6] };
    assert_eq!(borrow_round_trip!(&value), concat(&[&index(1), &[4, 5, 6]]));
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
    let bytes = wexel::encode_to_vec(&Marked::Value(7u32, PhantomData)).unwrap();
    assert_eq!(bytes, concat(&[&index(0), &7u32.to_le_bytes()]));
    assert_eq!(wexel::decode_from_slice::<Marked<'_, u32>>(&bytes).unwrap(), (Marked::Value(7, PhantomData), bytes.len()));
    assert_eq!(borrow_round_trip!(&Marked::Value(7u32, PhantomData)), bytes);
    assert_eq!(borrow_round_trip!(&Marked::<u32>::None), index(1));
    assert_eq!(
        borrow_round_trip!(&Outer::Inner(Marked::Value(1, PhantomData))),
        concat(&[&index(0), &index(0), &[1]])
    );
    assert_eq!(borrow_round_trip!(&Outer::Name("n")), concat(&[&index(1), &len(1), b"n"]));
}

/// `BorrowDecode` works for an enum without lifetimes too.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
enum Plain {
    A(u8),
}

#[test]
fn borrow_decode_without_lifetimes() {
    assert_eq!(borrow_round_trip!(&Plain::A(3)), concat(&[&index(0), &[3]]));
}
