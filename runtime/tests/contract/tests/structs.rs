//! Structs in the generated shape: bytes, round trips, borrowing and context.

use wexel::error::DecodeError;
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip, Encoded, Wire};
use wexel_contract_tests::structs::{Cited, Entry, Label, Marker, Pair, Record, Tuple, View};
use wexel_contract_tests::support::{Interner, Meta, Quote, Symbol};

#[test]
fn fields_are_written_in_declaration_order_without_framing() {
    let meta = Meta {
        version: 0x0102,
        tags: vec!["x".into()],
    };
    let native_meta = encode_both(&(0x0102u16, vec!["x"]));
    let cases: Vec<(Encoded, Encoded)> = vec![
        (
            round_trip(&Pair { a: 9, b: 0x0302u16 }),
            expect(|w| concat(&[&[9], &w.u16(0x0302)])),
        ),
        (
            round_trip(&Pair {
                a: 1,
                b: Pair { a: 2, b: true },
            }),
            expect(|_| vec![1, 2, 1]),
        ),
        (
            round_trip(&Tuple(7, "ab".into())),
            expect(|w| concat(&[&[7], &w.len(2), b"ab"])),
        ),
        (round_trip(&Marker), expect(|_| vec![])),
        // The serde field takes the bytes a native (u16, Vec<String>) would.
        (
            round_trip(&Record {
                id: 5,
                meta: meta.clone(),
            }),
            expect(|w| concat(&[&w.u32(5), native_meta.of(w)])),
        ),
    ];
    for (bytes, expected) in cases {
        assert_eq!(bytes, expected);
    }
}

#[test]
fn borrowing_structs_point_into_the_input() {
    let view = View {
        a: 3u8,
        name: "name",
        bytes: &[1, 2, 3],
    };
    let bytes = borrow_round_trip!(&view);
    assert_eq!(
        bytes,
        expect(|w| concat(&[&[3], &w.len(4), b"name", &w.len(3), &[1, 2, 3]]))
    );

    let (decoded, _) = wexel::borrow_decode_from_slice::<View<'_, u8>>(&bytes).unwrap();
    let input = bytes.as_ptr_range();
    assert!(
        input.contains(&decoded.name.as_ptr()),
        "the &str is borrowed from the input"
    );
    assert!(
        input.contains(&decoded.bytes.as_ptr()),
        "the &[u8] is borrowed from the input"
    );

    borrow_round_trip!(&Label { text: "" });
    borrow_round_trip!(&View {
        a: Pair { a: 1, b: "inner" },
        name: "é",
        bytes: &[]
    });

    let cited = Cited {
        quote: Quote { text: "to be", line: 3 },
    };
    let bytes = borrow_round_trip!(&cited);
    let (decoded, _) = wexel::borrow_decode_from_slice::<Cited<'_>>(&bytes).unwrap();
    assert!(
        bytes.as_ptr_range().contains(&decoded.quote.text.as_ptr()),
        "BorrowCompat borrows too"
    );
}

#[test]
fn field_errors_pass_through_unchanged() {
    let cases: &[(&[u8], DecodeError)] = &[
        (&[1, 2], DecodeError::InvalidBool(2)),
        (&[1], DecodeError::UnexpectedEnd { additional: 1 }),
    ];
    for wire in Wire::BOTH {
        for (bytes, expected) in cases {
            assert_eq!(wire.decode::<Pair<bool>>(bytes).unwrap_err(), *expected);
            assert_eq!(wire.borrow_decode::<Pair<bool>>(bytes).unwrap_err(), *expected);
        }
        let bad_utf8 = concat(&[&[3], &wire.len(1), &[0xff], &wire.len(0)]);
        assert!(matches!(
            wire.borrow_decode::<View<'_, u8>>(&bad_utf8),
            Err(DecodeError::InvalidUtf8(_))
        ));
    }
}

#[test]
fn a_fixed_context_reaches_the_field_impls() {
    let entry = Entry {
        symbol: Symbol {
            index: 1,
            name: "beta".into(),
        },
        value: Pair { a: 4, b: 'z' },
    };
    let bytes = encode_both(&entry);
    assert_eq!(bytes, expect(|w| concat(&[&w.u32(1), &[4], &w.char('z')])));

    let interner = || Interner {
        names: vec!["alpha".into(), "beta".into()],
        lookups: 0,
    };
    let (decoded, read) = wexel::decode_from_slice_with_context::<Entry<Pair<char>>, _>(&bytes, interner()).unwrap();
    assert_eq!((decoded, read), (entry.clone(), bytes.len()));
    let (decoded, _) =
        wexel::borrow_decode_from_slice_with_context::<Entry<Pair<char>>, _>(&bytes, interner()).unwrap();
    assert_eq!(decoded, entry);

    // The context is consulted: an index the interner lacks is refused.
    let mut unknown = bytes.standard.clone();
    unknown[0] = 2;
    assert_eq!(
        wexel::decode_from_slice_with_context::<Entry<Pair<char>>, _>(&unknown, interner()).unwrap_err(),
        DecodeError::Custom("symbol 2 is not interned".into())
    );

    // The impls reach the decoder's own context value.
    let mut decoder = wexel::de::SliceDecoder::new(&bytes, interner());
    let decoded = <Entry<Pair<char>> as wexel::Decode<Interner>>::decode(&mut decoder).unwrap();
    assert_eq!(decoded, entry);
    assert_eq!(decoder.into_context().lookups, 1);
}
