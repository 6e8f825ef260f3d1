//! Structs that borrow from the input through the BorrowDecode derive.

use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, expect, round_trip, Wire};

#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Packet<'a> {
    kind: u8,
    name: &'a str,
    payload: &'a [u8],
}

/// Borrowing structs nested in a borrowing struct, through std containers.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Batch<'a> {
    first: Packet<'a>,
    rest: Vec<Packet<'a>>,
    label: Option<&'a str>,
    words: Vec<&'a str>,
}

/// A tuple struct with two lifetimes.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Split<'k, 'v>(&'k str, &'v [u8]);

/// Borrowing through a type parameter: `T = &str` is BorrowDecode only.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Holder<T> {
    count: u8,
    item: T,
}

fn assert_borrowed(input: &[u8], part: &[u8]) {
    assert!(
        input.as_ptr_range().contains(&part.as_ptr()),
        "{part:?} is not borrowed from the input"
    );
}

#[test]
fn borrowed_fields_point_into_the_input() {
    let packet = Packet {
        kind: 1,
        name: "ping",
        payload: &[9, 8],
    };
    let bytes = borrow_round_trip!(&packet);
    assert_eq!(
        bytes,
        expect(|w| concat(&[&[1], &w.len(4), b"ping", &w.len(2), &[9, 8]]))
    );
    let (decoded, _) = wexel::borrow_decode_from_slice::<Packet<'_>>(&bytes).unwrap();
    assert_borrowed(&bytes, decoded.name.as_bytes());
    assert_borrowed(&bytes, decoded.payload);

    let batch = Batch {
        first: Packet {
            kind: 2,
            name: "",
            payload: &[],
        },
        rest: vec![Packet {
            kind: 3,
            name: "é",
            payload: &[0],
        }],
        label: Some("l"),
        words: vec!["a", "bc"],
    };
    let bytes = borrow_round_trip!(&batch);
    let (decoded, _) = wexel::borrow_decode_from_slice::<Batch<'_>>(&bytes).unwrap();
    assert_borrowed(&bytes, decoded.rest[0].name.as_bytes());
    assert_borrowed(&bytes, decoded.words[1].as_bytes());

    let split = Split("k", b"v");
    let bytes = borrow_round_trip!(&split);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"k", &w.len(1), b"v"])));
}

#[test]
fn a_parameter_that_borrows() {
    let holder = Holder { count: 1, item: "in" };
    let bytes = borrow_round_trip!(&holder);
    assert_eq!(bytes, expect(|w| concat(&[&[1], &w.len(2), b"in"])));
    let (decoded, _) = wexel::borrow_decode_from_slice::<Holder<&str>>(&bytes).unwrap();
    assert_borrowed(&bytes, decoded.item.as_bytes());
    // The same struct with an owned parameter decodes through either trait.
    assert_eq!(
        round_trip(&Holder {
            count: 1,
            item: String::from("in")
        }),
        bytes
    );
}

#[test]
fn bad_borrowed_input_is_an_error() {
    for w in Wire::BOTH {
        let bad_utf8 = concat(&[&[1], &w.len(1), &[0xc3], &w.len(0)]);
        assert!(matches!(
            w.borrow_decode::<Packet<'_>>(&bad_utf8),
            Err(DecodeError::InvalidUtf8(_))
        ));
        let too_long = concat(&[&[1], &w.len(0), &w.len(9), &[1, 2]]);
        assert_eq!(
            w.borrow_decode::<Packet<'_>>(&too_long).unwrap_err(),
            DecodeError::UnexpectedEnd { additional: 7 }
        );
    }
}
