//! The documented byte layout of the standard types, and the error each kind
//! of bad input gives.

use std::marker::PhantomData;

use wexel::de::MAX_ZERO_SIZED_LEN;
use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode};

mod support;
use support::{cat, layout, Per, Wire};

/// The bytes `standard` in the default configuration, `fixed` in the fixed-width one.
fn each(standard: &[u8], fixed: &[u8]) -> Per<impl Fn(Wire) -> Vec<u8>> {
    let (standard, fixed) = (standard.to_vec(), fixed.to_vec());
    Per(move |wire| {
        if wire == Wire::Standard {
            standard.clone()
        } else {
            fixed.clone()
        }
    })
}

#[test]
fn numbers_in_both_configurations() {
    layout(0xabu8, [0xab]);
    layout(-2i8, [0xfe]);
    layout(0x0102u16, each(&[0xf0, 18], &[2, 1]));
    layout(0x1002u16, each(&[0xf8, 2, 0x10], &[2, 0x10]));
    layout(-2i16, each(&[3], &[0xfe, 0xff]));
    layout(0x01020304u32, each(&[0xfa, 4, 3, 2, 1], &[4, 3, 2, 1]));
    layout(i32::MIN, each(&[0xfa, 0xff, 0xff, 0xff, 0xff], &[0, 0, 0, 0x80]));
    layout(
        0x0102030405060708u64,
        each(&[0xfe, 8, 7, 6, 5, 4, 3, 2, 1], &[8, 7, 6, 5, 4, 3, 2, 1]),
    );
    layout(-1i64, each(&[1], &[0xff; 8]));
    layout(
        1u128 << 120,
        each(&cat(&[&[0xff], &[0; 15], &[1]]), &cat(&[&[0; 15], &[1]])),
    );
    layout(-1i128, each(&[1], &[0xff; 16]));
    layout(7usize, each(&[7], &[7, 0, 0, 0, 0, 0, 0, 0]));
    layout(-7isize, each(&[13], &(-7i64).to_le_bytes()));
    layout(1.5f32, 0x3fc0_0000u32.to_le_bytes());
    layout(-0.0f64, (1u64 << 63).to_le_bytes());
    layout(f64::INFINITY, f64::INFINITY.to_bits().to_le_bytes());

    // NaN payloads survive, bit for bit.
    let nan = f32::from_bits(0x7fc0_1234);
    for wire in Wire::BOTH {
        let bytes = wire.encode(&nan).unwrap();
        assert_eq!(bytes, 0x7fc0_1234u32.to_le_bytes());
        assert_eq!(wire.decode::<f32>(&bytes).unwrap().0.to_bits(), 0x7fc0_1234);
    }
}

#[test]
fn scalars_strings_and_containers() {
    layout(false, [0]);
    layout(true, [1]);
    layout('A', each(&[0x41], &[0x41, 0, 0, 0]));
    layout('\u{10ffff}', each(&[0xf9, 0xff, 0xff, 0x10], &[0xff, 0xff, 0x10, 0]));
    layout((), []);
    layout(PhantomData::<String>, []);
    layout(String::new(), each(&[0], &[0; 8]));
    layout(
        String::from("héllo"),
        Per(|w: Wire| cat(&[&w.len(6), "héllo".as_bytes()])),
    );
    layout(vec![1u16, 2], each(&[2, 1, 2], &[2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0]));
    layout(Vec::<u64>::new(), Per(|w: Wire| w.len(0)));
    layout(
        vec![vec![true], vec![]],
        Per(|w: Wire| cat(&[&w.len(2), &w.len(1), &[1], &w.len(0)])),
    );
    layout(Box::new(9u8), [9]);
    layout(None::<u32>, [0]);
    layout(Some(3u8), [1, 3]);
    layout(Some(None::<u8>), [1, 0]);
    layout([1u8, 2, 3], [1, 2, 3]);
    layout([0u32; 0], []);
    layout(
        [String::from("a"), String::from("b")],
        Per(|w: Wire| cat(&[&w.len(1), b"a", &w.len(1), b"b"])),
    );
    layout((1u8,), [1]);
    layout((1u8, 2u16, 'c'), each(&[1, 2, 0x63], &[1, 2, 0, 0x63, 0, 0, 0]));
    layout(
        (1u8, 2u8, 3u8, 4u8, 5u8, 6u8, 7u8, 8u8, 9u8, 10u8, 11u8, 12u8),
        [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
    );
    layout(vec![(); 3], each(&[3], &[3, 0, 0, 0, 0, 0, 0, 0]));
    // A length past the one-byte form.
    let long = vec![7u8; 1000];
    layout(
        long.clone(),
        each(&cat(&[&[0xf2, 0xf8], &long]), &cat(&[&1000u64.to_le_bytes(), &long])),
    );
}

#[test]
fn borrowed_strings_and_bytes_share_the_owned_layout() {
    for wire in Wire::BOTH {
        let owned = wire.encode(&(String::from("ab"), vec![7u8, 8])).unwrap();
        let borrowed = wire.encode(&("ab", &[7u8, 8][..])).unwrap();
        assert_eq!(owned, borrowed);
        assert_eq!(owned, cat(&[&wire.len(2), b"ab", &wire.len(2), &[7, 8]]));

        let ((text, bytes), read) = wire.borrow_decode::<(&str, &[u8])>(&owned).unwrap();
        assert_eq!((text, bytes, read), ("ab", &[7u8, 8][..], owned.len()));
        let input = owned.as_ptr_range();
        assert!(input.contains(&text.as_ptr()) && input.contains(&bytes.as_ptr()));
    }

    // Borrowing types nest in the generic containers.
    let nested = (vec!["x", "yz"], Some(Box::new("w")), ["p", "q"]);
    let bytes = wexel::encode_to_vec(&nested).unwrap();
    let (decoded, _) = wexel::borrow_decode_from_slice::<(Vec<&str>, Option<Box<&str>>, [&str; 2])>(&bytes).unwrap();
    assert_eq!(decoded, nested);
}

#[test]
fn decoding_reports_bytes_read_and_ignores_what_follows() {
    let bytes = [5, 0, 0xee, 0xff];
    assert_eq!(wexel::decode_from_slice::<u16>(&bytes).unwrap(), (5, 1));
    assert_eq!(Wire::Fixed.decode::<u16>(&bytes).unwrap(), (5, 2));
    assert_eq!(
        wexel::borrow_decode_from_slice::<(u8, u8)>(&bytes).unwrap(),
        ((5, 0), 2)
    );
}

#[test]
fn each_kind_of_bad_input_has_its_own_error() {
    // A length prefix past the input means the input ended early; for
    // elements other than bytes, one byte is counted per missing element.
    let past_max = usize::try_from(u64::MAX - 3).unwrap_or(usize::MAX);
    let truncated_utf8 = vec![b'a', 0xc3];
    let utf8_error = std::str::from_utf8(&truncated_utf8).unwrap_err();
    let end = |additional| DecodeError::UnexpectedEnd { additional };
    for wire in Wire::BOTH {
        let err = |found: Result<(), DecodeError>| found.expect_err("bad input decoded");
        let owned = |bytes: &[u8], decode: fn(Wire, &[u8]) -> Result<(), DecodeError>| err(decode(wire, bytes));
        fn of<T: Decode<()>>(wire: Wire, bytes: &[u8]) -> Result<(), DecodeError> {
            wire.decode::<T>(bytes).map(drop)
        }
        fn borrowed<T: for<'de> BorrowDecode<'de, ()>>(wire: Wire, bytes: &[u8]) -> Result<(), DecodeError> {
            wire.borrow_decode::<T>(bytes).map(drop)
        }
        fn str_of(wire: Wire, bytes: &[u8]) -> Result<(), DecodeError> {
            wire.borrow_decode::<&str>(bytes).map(drop)
        }
        fn bytes_of(wire: Wire, bytes: &[u8]) -> Result<(), DecodeError> {
            wire.borrow_decode::<&[u8]>(bytes).map(drop)
        }
        let fixed = wire == Wire::Fixed;
        let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
            ("empty input", owned(&[], of::<u8>), end(1)),
            (
                "short u64",
                owned(&[0xfe, 1, 2], of::<u64>),
                end(if fixed { 5 } else { 6 }),
            ),
            (
                "short length",
                owned(&[0xf0], of::<String>),
                end(if fixed { 7 } else { 1 }),
            ),
            (
                "short tuple",
                owned(&[0xfa; 6], of::<(u32, u32)>),
                end(if fixed { 2 } else { 4 }),
            ),
            ("short array", owned(&[0xf8, 0, 0x10, 0xf8, 0], of::<[u16; 3]>), end(1)),
            ("bool 2", owned(&[2], of::<bool>), DecodeError::InvalidBool(2)),
            (
                "bool 255 in a Vec",
                owned(&cat(&[&wire.len(2), &[1, 255]]), of::<Vec<bool>>),
                DecodeError::InvalidBool(255),
            ),
            (
                "surrogate char",
                owned(&wire.u32(0xd800), of::<char>),
                DecodeError::InvalidChar(0xd800),
            ),
            (
                "char past U+10FFFF",
                owned(&wire.u32(0x110000), of::<char>),
                DecodeError::InvalidChar(0x110000),
            ),
            (
                "bad UTF-8 String",
                owned(&cat(&[&wire.len(2), &[b'a', 0xc3]]), of::<String>),
                DecodeError::InvalidUtf8(utf8_error),
            ),
            (
                "bad UTF-8 &str",
                owned(&cat(&[&wire.len(2), &[b'a', 0xc3]]), str_of),
                DecodeError::InvalidUtf8(utf8_error),
            ),
            (
                "Option tag 2",
                owned(&[2, 0], of::<Option<u8>>),
                DecodeError::InvalidOptionTag(2),
            ),
            (
                "Option tag in a Box",
                owned(&[9], borrowed::<Box<Option<u8>>>),
                DecodeError::InvalidOptionTag(9),
            ),
            (
                "String longer than the input",
                owned(&cat(&[&wire.len(4), b"abc"]), of::<String>),
                end(1),
            ),
            (
                "&str longer than the input",
                owned(&cat(&[&wire.len(u64::MAX), b"abc"]), str_of),
                end(past_max),
            ),
            ("&[u8] longer than the input", owned(&wire.len(1), bytes_of), end(1)),
            (
                "Vec<u64> longer than the input",
                owned(&cat(&[&wire.len(u64::MAX), &[1, 2, 3]]), of::<Vec<u64>>),
                end(past_max),
            ),
            (
                "Vec<()> past the zero-sized limit",
                owned(&wire.len(MAX_ZERO_SIZED_LEN as u64 + 1), of::<Vec<()>>),
                DecodeError::ZeroSizedLengthExceedsLimit {
                    len: MAX_ZERO_SIZED_LEN as u64 + 1,
                    max: MAX_ZERO_SIZED_LEN,
                },
            ),
            // Within the length check, a Vec of wider elements still ends early.
            (
                "Vec<u64> short of elements",
                owned(&cat(&[&wire.len(2), &wire.u64(0), &[0xfe]]), of::<Vec<u64>>),
                end(if fixed { 7 } else { 8 }),
            ),
        ];
        for (what, found, expected) in cases {
            assert_eq!(found, expected, "{what} in {wire:?}");
        }

        // Zero-sized elements up to the limit take no input.
        let prefix = wire.len(MAX_ZERO_SIZED_LEN as u64);
        let (units, read) = wire.decode::<Vec<()>>(&prefix).unwrap();
        assert_eq!((units.len(), read), (MAX_ZERO_SIZED_LEN, prefix.len()));
    }
}

#[cfg(target_pointer_width = "32")]
#[test]
fn pointer_sized_integers_out_of_range() {
    assert_eq!(
        Wire::Fixed.decode::<usize>(&u64::MAX.to_le_bytes()).unwrap_err(),
        DecodeError::IntegerOutOfRange { type_name: "usize" }
    );
    assert_eq!(
        wexel::decode_from_slice::<usize>(&[0xfb, 0, 0, 0, 0, 1]).unwrap_err(),
        DecodeError::IntegerOutOfRange { type_name: "usize" }
    );
}

#[test]
fn errors_describe_themselves() {
    let cases = [
        (
            DecodeError::UnexpectedEnd { additional: 3 },
            "unexpected end of input, 3 more bytes needed",
        ),
        (DecodeError::InvalidOptionTag(7), "invalid Option tag 7"),
        (
            DecodeError::LengthExceedsInput { len: 9, remaining: 2 },
            "length 9 exceeds the 2 bytes left in the input",
        ),
        (
            DecodeError::EmptyEnum { type_name: "E" },
            "E has no variants and cannot be decoded",
        ),
        (
            DecodeError::DepthLimitExceeded { limit: 8 },
            "collections and pointers nest deeper than the limit of 8 levels",
        ),
        (
            DecodeError::MemoryLimitExceeded {
                needed: 900,
                limit: 512,
            },
            "the decoded value would hold 900 bytes of memory, above the limit of 512",
        ),
    ];
    for (error, text) in cases {
        assert_eq!(error.to_string(), text);
    }
    assert_eq!(
        wexel::error::EncodeError::OutputTooShort { needed: 9, capacity: 4 }.to_string(),
        "the encoding takes 9 bytes, but the output holds only 4"
    );
}
