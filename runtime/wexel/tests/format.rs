//! The documented byte layout of the standard types, and the error each kind
//! of bad input gives.

use std::fmt::Debug;
use std::marker::PhantomData;

use wexel::de::MAX_ZERO_SIZED_LEN;
use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode};

mod support;
use support::{cat, layout, len};

#[test]
fn numbers_are_fixed_width_little_endian() {
    layout(0xabu8, &[0xab]);
    layout(-2i8, &[0xfe]);
    layout(0x0102u16, &[2, 1]);
    layout(-2i16, &[0xfe, 0xff]);
    layout(0x01020304u32, &[4, 3, 2, 1]);
    layout(i32::MIN, &[0, 0, 0, 0x80]);
    layout(0x0102030405060708u64, &[8, 7, 6, 5, 4, 3, 2, 1]);
    layout(-1i64, &[0xff; 8]);
    layout(1u128 << 120, &cat(&[&[0; 15], &[1]]));
    layout(-1i128, &[0xff; 16]);
    layout(7usize, &[7, 0, 0, 0, 0, 0, 0, 0]);
    layout(-7isize, &(-7i64).to_le_bytes());
    layout(1.5f32, &0x3fc0_0000u32.to_le_bytes());
    layout(-0.0f64, &(1u64 << 63).to_le_bytes());
    layout(f64::INFINITY, &f64::INFINITY.to_bits().to_le_bytes());

    // NaN payloads survive, bit for bit.
    let nan = f32::from_bits(0x7fc0_1234);
    let bytes = wexel::encode_to_vec(&nan).unwrap();
    assert_eq!(bytes, 0x7fc0_1234u32.to_le_bytes());
    assert_eq!(wexel::decode_from_slice::<f32>(&bytes).unwrap().0.to_bits(), 0x7fc0_1234);
}

#[test]
fn scalars_strings_and_containers() {
    layout(false, &[0]);
    layout(true, &[1]);
    layout('A', &[0x41, 0, 0, 0]);
    layout('\u{10ffff}', &[0xff, 0xff, 0x10, 0]);
    layout((), &[]);
    layout(PhantomData::<String>, &[]);
    layout(String::new(), &len(0));
    layout(String::from("héllo"), &cat(&[&len(6), "héllo".as_bytes()]));
    layout(vec![1u16, 2], &cat(&[&len(2), &[1, 0, 2, 0]]));
    layout(Vec::<u64>::new(), &len(0));
    layout(vec![vec![true], vec![]], &cat(&[&len(2), &len(1), &[1], &len(0)]));
    layout(Box::new(9u8), &[9]);
    layout(None::<u32>, &[0]);
    layout(Some(3u8), &[1, 3]);
    layout(Some(None::<u8>), &[1, 0]);
    layout([1u8, 2, 3], &[1, 2, 3]);
    layout([0u32; 0], &[]);
    layout([String::from("a"), String::from("b")], &cat(&[&len(1), b"a", &len(1), b"b"]));
    layout((1u8,), &[1]);
    layout((1u8, 2u16, 'c'), &[1, 2, 0, 0x63, 0, 0, 0]);
    layout((1u8, 2u8, 3u8, 4u8, 5u8, 6u8, 7u8, 8u8, 9u8, 10u8, 11u8, 12u8), &[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    layout(vec![(); 3], &len(3));
}

#[test]
fn borrowed_strings_and_bytes_share_the_owned_layout() {
    let owned = wexel::encode_to_vec(&(String::from("ab"), vec![7u8, 8])).unwrap();
    let borrowed = wexel::encode_to_vec(&("ab", &[7u8, 8][..])).unwrap();
    assert_eq!(owned, borrowed);
    assert_eq!(owned, cat(&[&len(2), b"ab", &len(2), &[7, 8]]));

    let ((text, bytes), read) = wexel::borrow_decode_from_slice::<(&str, &[u8])>(&owned).unwrap();
    assert_eq!((text, bytes, read), ("ab", &[7u8, 8][..], owned.len()));
    let input = owned.as_ptr_range();
    assert!(input.contains(&text.as_ptr()) && input.contains(&bytes.as_ptr()));

    // Borrowing types nest in the generic containers.
    let nested = (vec!["x", "yz"], Some(Box::new("w")), ["p", "q"]);
    let bytes = wexel::encode_to_vec(&nested).unwrap();
    let (decoded, _) = wexel::borrow_decode_from_slice::<(Vec<&str>, Option<Box<&str>>, [&str; 2])>(&bytes).unwrap();
    assert_eq!(decoded, nested);
}

#[test]
fn decoding_reports_bytes_read_and_ignores_what_follows() {
    let bytes = [5, 0, 0xee, 0xff];
    assert_eq!(wexel::decode_from_slice::<u16>(&bytes).unwrap(), (5, 2));
    assert_eq!(wexel::borrow_decode_from_slice::<(u8, u8)>(&bytes).unwrap(), ((5, 0), 2));
}

#[test]
fn each_kind_of_bad_input_has_its_own_error() {
    fn err<T: Decode<()> + Debug>(bytes: &[u8]) -> DecodeError {
        wexel::decode_from_slice::<T>(bytes).expect_err("bad input decoded")
    }
    fn borrow_err<T: for<'de> BorrowDecode<'de, ()> + Debug>(bytes: &[u8]) -> DecodeError {
        wexel::borrow_decode_from_slice::<T>(bytes).expect_err("bad input decoded")
    }
    fn borrow_str_err(bytes: &[u8]) -> DecodeError {
        wexel::borrow_decode_from_slice::<&str>(bytes).expect_err("bad input decoded")
    }
    fn borrow_bytes_err(bytes: &[u8]) -> DecodeError {
        wexel::borrow_decode_from_slice::<&[u8]>(bytes).expect_err("bad input decoded")
    }

    // A length prefix past the input means the input ended early; for
    // elements other than bytes, one byte is counted per missing element.
    let past_max = usize::try_from(u64::MAX - 3).unwrap_or(usize::MAX);
    let truncated_utf8 = vec![b'a', 0xc3];
    let utf8_error = std::str::from_utf8(&truncated_utf8).unwrap_err();
    let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
        ("empty input", err::<u8>(&[]), DecodeError::UnexpectedEnd { additional: 1 }),
        ("short u64", err::<u64>(&[1, 2, 3]), DecodeError::UnexpectedEnd { additional: 5 }),
        ("short length", err::<String>(&[1, 0]), DecodeError::UnexpectedEnd { additional: 6 }),
        ("short tuple", err::<(u32, u32)>(&[0; 6]), DecodeError::UnexpectedEnd { additional: 2 }),
        ("short array", err::<[u16; 3]>(&[0; 5]), DecodeError::UnexpectedEnd { additional: 1 }),
        ("bool 2", err::<bool>(&[2]), DecodeError::InvalidBool(2)),
        ("bool 255 in a Vec", err::<Vec<bool>>(&cat(&[&len(2), &[1, 255]])), DecodeError::InvalidBool(255)),
        ("surrogate char", err::<char>(&0xd800u32.to_le_bytes()), DecodeError::InvalidChar(0xd800)),
        ("char past U+10FFFF", err::<char>(&0x110000u32.to_le_bytes()), DecodeError::InvalidChar(0x110000)),
        ("bad UTF-8 String", err::<String>(&cat(&[&len(2), &[b'a', 0xc3]])), DecodeError::InvalidUtf8(utf8_error)),
        ("bad UTF-8 &str", borrow_str_err(&cat(&[&len(2), &[b'a', 0xc3]])), DecodeError::InvalidUtf8(utf8_error)),
        ("Option tag 2", err::<Option<u8>>(&[2, 0]), DecodeError::InvalidOptionTag(2)),
        ("Option tag in a Box", borrow_err::<Box<Option<u8>>>(&[9]), DecodeError::InvalidOptionTag(9)),
        (
            "String longer than the input",
            err::<String>(&cat(&[&len(4), b"abc"])),
            DecodeError::UnexpectedEnd { additional: 1 },
        ),
        (
            "&str longer than the input",
            borrow_str_err(&cat(&[&len(u64::MAX), b"abc"])),
            DecodeError::UnexpectedEnd { additional: past_max },
        ),
        (
            "&[u8] longer than the input",
            borrow_bytes_err(&len(1)),
            DecodeError::UnexpectedEnd { additional: 1 },
        ),
        (
            "Vec<u64> longer than the input",
            err::<Vec<u64>>(&cat(&[&len(u64::MAX), &[1, 2, 3]])),
            DecodeError::UnexpectedEnd { additional: past_max },
        ),
        (
            "Vec<()> past the zero-sized limit",
            err::<Vec<()>>(&len(MAX_ZERO_SIZED_LEN as u64 + 1)),
            DecodeError::ZeroSizedLengthExceedsLimit { len: MAX_ZERO_SIZED_LEN as u64 + 1, max: MAX_ZERO_SIZED_LEN },
        ),
        // Within the length check, a Vec of wider elements still ends early.
        ("Vec<u64> short of elements", err::<Vec<u64>>(&cat(&[&len(2), &[0; 9]])), DecodeError::UnexpectedEnd { additional: 7 }),
    ];
    for (what, found, expected) in cases {
        assert_eq!(found, expected, "{what}");
    }

    // Zero-sized elements up to the limit take no input.
    let (units, read) = wexel::decode_from_slice::<Vec<()>>(&len(MAX_ZERO_SIZED_LEN as u64)).unwrap();
    assert_eq!((units.len(), read), (MAX_ZERO_SIZED_LEN, 8));
}

#[cfg(target_pointer_width = "32")]
#[test]
fn pointer_sized_integers_out_of_range() {
    assert_eq!(
        wexel::decode_from_slice::<usize>(&u64::MAX.to_le_bytes()).unwrap_err(),
        DecodeError::IntegerOutOfRange { type_name: "usize" }
    );
}

#[test]
fn errors_describe_themselves() {
    let cases = [
        (DecodeError::UnexpectedEnd { additional: 3 }, "unexpected end of input, 3 more bytes needed"),
        (DecodeError::InvalidOptionTag(7), "invalid Option tag 7"),
        (DecodeError::LengthExceedsInput { len: 9, remaining: 2 }, "length 9 exceeds the 2 bytes left in the input"),
        (DecodeError::EmptyEnum { type_name: "E" }, "E has no variants and cannot be decoded"),
        (DecodeError::DepthLimitExceeded { limit: 8 }, "collections and pointers nest deeper than the limit of 8 levels"),
        (
            DecodeError::MemoryLimitExceeded { needed: 900, limit: 512 },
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
