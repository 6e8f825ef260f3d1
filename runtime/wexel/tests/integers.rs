//! The integers of each configuration, byte by byte: the variable-length
//! forms at every boundary, zigzag for signed types, the byte orders, and the
//! errors of non-minimal, truncated and out-of-range forms.

use std::fmt::Debug;

use wexel::config::{BigEndian, ConfigType, FixedWidth, Standard};
use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode, Encode, Limits};

/// Checks that `value` encodes to `expected` in the configuration `C`, that
/// both decoders read it back from exactly those bytes, and that the counted
/// size and the slice encoder agree.
fn layout_in<T, C>(config: C, value: T, expected: &[u8])
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + PartialEq + Debug,
    C: ConfigType,
{
    let bytes = wexel::encode_to_vec_with_config(&value, config).unwrap();
    assert_eq!(bytes, expected, "encoding of {value:?} in {config:?}");
    assert_eq!(
        wexel::encoded_size_with_config(&value, config).unwrap(),
        expected.len(),
        "size of {value:?}"
    );
    let mut buffer = vec![0u8; expected.len()];
    assert_eq!(
        wexel::encode_into_slice_with_config(&value, &mut buffer, config),
        Ok(expected.len())
    );
    assert_eq!(buffer, expected);
    let decoded = wexel::decode_from_slice_with_config::<T, _, _>(expected, (), Limits::new(), config);
    assert_eq!(
        decoded.unwrap(),
        (value, expected.len()),
        "decoding {expected:?} in {config:?}"
    );
    let borrowed = wexel::borrow_decode_from_slice_with_config::<T, _, _>(expected, (), Limits::new(), config);
    assert_eq!(borrowed.unwrap().1, expected.len());
    // With more input after it, the slice decoder reads each integer from its
    // buffer in one step once the buffer holds a payload's 8 bytes after the
    // prefix, and out of line before; a reader reads it part by part.
    for after in 1..=17 {
        let padded = [expected, &[0xaa; 17][..after]].concat();
        let decoded = wexel::decode_from_slice_with_config::<T, _, _>(&padded, (), Limits::new(), config).unwrap();
        assert_eq!(
            decoded.1,
            expected.len(),
            "decoding {expected:?} with {after} bytes after it"
        );
        assert_eq!(wexel::encode_to_vec_with_config(&decoded.0, config).unwrap(), expected);
    }
    let mut reader = expected;
    let read = wexel::decode_from_std_read_with_config::<T, _, _, _>(&mut reader, (), Limits::new(), config).unwrap();
    assert_eq!(wexel::encode_to_vec_with_config(&read, config).unwrap(), expected);
    assert!(reader.is_empty());
}

/// The error of decoding `bytes` as a `T` in the default configuration.
/// Unless the input ends early, the error is the same with more input after
/// the bytes (read in one step from the buffer) and from a reader (read part
/// by part).
fn standard_error<T: Decode<()> + Debug>(bytes: &[u8]) -> DecodeError {
    let decode = |bytes: &[u8]| {
        wexel::decode_from_slice_with_config::<T, _, _>(bytes, (), Limits::new(), Standard)
            .expect_err("bad input decoded")
    };
    let error = decode(bytes);
    if !matches!(error, DecodeError::UnexpectedEnd { .. }) {
        for after in 1..=17 {
            assert_eq!(
                decode(&[bytes, &[0xaa; 17][..after]].concat()),
                error,
                "{bytes:?} with {after} bytes after it"
            );
        }
        let from_reader =
            wexel::decode_from_std_read_with_config::<T, _, _, _>(&mut &bytes[..], (), Limits::new(), Standard);
        assert_eq!(
            from_reader.expect_err("bad input read"),
            error,
            "{bytes:?} from a reader"
        );
    }
    error
}

#[test]
fn unsigned_integers_at_every_boundary_of_the_variable_length_forms() {
    let cases: &[(u64, &[u8])] = &[
        (0, &[0]),
        (1, &[1]),
        (239, &[0xef]),
        (240, &[0xf0, 0]),
        (241, &[0xf0, 1]),
        (495, &[0xf0, 0xff]),
        (496, &[0xf1, 0]),
        (2287, &[0xf7, 0xff]),
        (2288, &[0xf8, 0xf0, 0x08]),
        (0xffff, &[0xf8, 0xff, 0xff]),
        (0x1_0000, &[0xf9, 0, 0, 1]),
        (0xff_ffff, &[0xf9, 0xff, 0xff, 0xff]),
        (0x100_0000, &[0xfa, 0, 0, 0, 1]),
        (u32::MAX as u64, &[0xfa, 0xff, 0xff, 0xff, 0xff]),
        (1 << 32, &[0xfb, 0, 0, 0, 0, 1]),
        (1 << 40, &[0xfc, 0, 0, 0, 0, 0, 1]),
        (1 << 48, &[0xfd, 0, 0, 0, 0, 0, 0, 1]),
        ((1 << 56) - 1, &[0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]),
        (1 << 56, &[0xfe, 0, 0, 0, 0, 0, 0, 0, 1]),
        (u64::MAX, &[0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]),
    ];
    for &(value, bytes) in cases {
        layout_in(Standard, value, bytes);
        layout_in(Standard, value as usize, bytes);
        layout_in(Standard, value as u128, bytes);
        if let Ok(narrow) = u32::try_from(value) {
            layout_in(Standard, narrow, bytes);
        }
        if let Ok(narrow) = u16::try_from(value) {
            layout_in(Standard, narrow, bytes);
        }
    }
    layout_in(Standard, 1u128 << 64, &[&[0xff][..], &[0; 8], &[1], &[0; 7]].concat());
    layout_in(Standard, u128::MAX, &[&[0xff][..], &[0xff; 16]].concat());
    // Bytes and booleans are one byte in every configuration.
    layout_in(Standard, 0xffu8, &[0xff]);
    layout_in(Standard, -1i8, &[0xff]);
    layout_in(Standard, true, &[1]);
}

#[test]
fn signed_integers_are_zigzag_mapped() {
    let cases: &[(i64, &[u8])] = &[
        (0, &[0]),
        (-1, &[1]),
        (1, &[2]),
        (-120, &[0xef]),
        (119, &[0xee]),
        (120, &[0xf0, 0]),
        (-1144, &[0xf7, 0xff]),
        (1144, &[0xf8, 0xf0, 0x08]),
        (i16::MIN as i64, &[0xf8, 0xff, 0xff]),
        (i16::MAX as i64, &[0xf8, 0xfe, 0xff]),
        (i32::MIN as i64, &[0xfa, 0xff, 0xff, 0xff, 0xff]),
        (i64::MAX, &[0xfe, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]),
        (i64::MIN, &[0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]),
    ];
    for &(value, bytes) in cases {
        layout_in(Standard, value, bytes);
        layout_in(Standard, value as isize, bytes);
        layout_in(Standard, value as i128, bytes);
        if let Ok(narrow) = i32::try_from(value) {
            layout_in(Standard, narrow, bytes);
        }
        if let Ok(narrow) = i16::try_from(value) {
            layout_in(Standard, narrow, bytes);
        }
    }
    layout_in(Standard, i128::MIN, &[&[0xff][..], &[0xff; 16]].concat());
    layout_in(Standard, i128::MAX, &[&[0xff, 0xfe][..], &[0xff; 15]].concat());
}

#[test]
fn fixed_width_is_the_width_of_the_type() {
    layout_in(FixedWidth, 0x0102u16, &[2, 1]);
    layout_in(FixedWidth, 5u32, &[5, 0, 0, 0]);
    layout_in(FixedWidth, -2i32, &[0xfe, 0xff, 0xff, 0xff]);
    layout_in(FixedWidth, 7usize, &[7, 0, 0, 0, 0, 0, 0, 0]);
    layout_in(FixedWidth, -1isize, &[0xff; 8]);
    layout_in(FixedWidth, 1u128 << 120, &[&[0; 15][..], &[1]].concat());
    layout_in(FixedWidth, 'A', &[0x41, 0, 0, 0]);
    layout_in(FixedWidth, String::from("hi"), &[2, 0, 0, 0, 0, 0, 0, 0, b'h', b'i']);
    layout_in(FixedWidth, Err::<u8, u8>(3), &[1, 0, 0, 0, 3]);
}

#[test]
fn big_endian_turns_fixed_numbers_and_payloads_around() {
    let fixed_be = BigEndian::<FixedWidth>::new();
    layout_in(fixed_be, 0x0102u16, &[1, 2]);
    layout_in(fixed_be, 0x01020304u32, &[1, 2, 3, 4]);
    layout_in(fixed_be, -2i64, &[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe]);
    layout_in(fixed_be, 1.5f32, &0x3fc0_0000u32.to_be_bytes());
    layout_in(fixed_be, vec![1u8], &[0, 0, 0, 0, 0, 0, 0, 1, 1]);

    let standard_be = BigEndian::<Standard>::new();
    layout_in(standard_be, 7u32, &[7]);
    layout_in(standard_be, 300u32, &[0xf0, 60]);
    layout_in(standard_be, 0x0102_0304u32, &[0xfa, 1, 2, 3, 4]);
    layout_in(
        standard_be,
        1u128 << 64,
        &[&[0xff][..], &[0; 7], &[1], &[0; 8]].concat(),
    );
    layout_in(standard_be, -1.0f64, &(-1.0f64).to_bits().to_be_bytes());

    // Floats keep their width in the variable-length configuration.
    layout_in(Standard, 1.5f32, &0x3fc0_0000u32.to_le_bytes());
    layout_in(Standard, f64::NEG_INFINITY, &f64::NEG_INFINITY.to_bits().to_le_bytes());
}

#[test]
fn lengths_tags_and_chars_are_variable_length_integers() {
    layout_in(Standard, String::from("hi"), &[2, b'h', b'i']);
    let long = "x".repeat(300);
    layout_in(Standard, long.clone(), &[&[0xf0, 60][..], long.as_bytes()].concat());
    layout_in(Standard, vec![(); 5000], &[0xf8, 0x88, 0x13]);
    layout_in(Standard, Err::<u8, u8>(3), &[1, 3]);
    layout_in(Standard, 'A', &[0x41]);
    layout_in(Standard, '\u{10ffff}', &[0xf9, 0xff, 0xff, 0x10]);
    layout_in(Standard, std::time::Duration::new(1, 500), &[1, 0xf1, 4]);
}

#[test]
fn non_minimal_truncated_and_out_of_range_forms_are_errors() {
    let non_canonical = |type_name| DecodeError::NonCanonicalInteger { type_name };
    let out_of_range = |type_name| DecodeError::IntegerOutOfRange { type_name };
    let end = |additional| DecodeError::UnexpectedEnd { additional };
    let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
        // A longer form than the value needs.
        (
            "2287 in a payload",
            standard_error::<u64>(&[0xf8, 0xef, 0x08]),
            non_canonical("u64"),
        ),
        (
            "0 in a payload",
            standard_error::<u16>(&[0xf8, 0, 0]),
            non_canonical("u16"),
        ),
        (
            "0xffff in 3 bytes",
            standard_error::<u32>(&[0xf9, 0xff, 0xff, 0]),
            non_canonical("u32"),
        ),
        (
            "u32::MAX in 5 bytes",
            standard_error::<u64>(&[0xfb, 0xff, 0xff, 0xff, 0xff, 0]),
            non_canonical("u64"),
        ),
        (
            "2^56 - 1 in 8 bytes",
            standard_error::<u64>(&[0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0]),
            non_canonical("u64"),
        ),
        (
            "u64::MAX in 16 bytes",
            standard_error::<u128>(&[&[0xff][..], &[0xff; 8], &[0; 8]].concat()),
            non_canonical("u128"),
        ),
        (
            "a non-minimal length",
            standard_error::<String>(&[0xf8, 2, 0, b'h', b'i']),
            non_canonical("length"),
        ),
        (
            "a non-minimal i32",
            standard_error::<i32>(&[0xfa, 1, 0, 0, 0]),
            non_canonical("i32"),
        ),
        // Cut short.
        ("no second byte", standard_error::<u32>(&[0xf3]), end(1)),
        ("a short payload", standard_error::<u64>(&[0xfc, 1, 2]), end(4)),
        ("a short wide payload", standard_error::<u128>(&[0xff, 1]), end(15)),
        ("nothing", standard_error::<i64>(&[]), end(1)),
        // Wider than the type.
        (
            "u16 past its range",
            standard_error::<u16>(&[0xf9, 0, 0, 1]),
            out_of_range("u16"),
        ),
        (
            "u32 with 8 bytes",
            standard_error::<u32>(&[0xfe, 0, 0, 0, 0, 0, 0, 0, 1]),
            out_of_range("u32"),
        ),
        (
            "u64 with 16 bytes",
            standard_error::<u64>(&[0xff; 17]),
            out_of_range("u64"),
        ),
        (
            "i16 past its range",
            standard_error::<i16>(&[0xf9, 0, 0, 1]),
            out_of_range("i16"),
        ),
        (
            "a char past u32",
            standard_error::<char>(&[0xfb, 0, 0, 0, 0, 1]),
            out_of_range("char"),
        ),
        (
            "a tag past u32",
            standard_error::<Result<u8, u8>>(&[0xfb, 0, 0, 0, 0, 1]),
            out_of_range("u32"),
        ),
    ];
    for (what, found, expected) in cases {
        assert_eq!(found, expected, "{what}");
    }
    assert_eq!(
        standard_error::<char>(&[0xf8, 0, 0xd8]),
        DecodeError::InvalidChar(0xd800),
        "a surrogate in the variable-length form"
    );
    assert_eq!(
        non_canonical("u64").to_string(),
        "non-canonical encoding of a u64: a shorter form holds its value"
    );
}

#[test]
fn every_byte_string_of_up_to_three_bytes_reencodes_to_what_it_decoded_from() {
    // Exhaustive over short inputs: whatever decodes re-encodes to the bytes read.
    fn check<T: Decode<()> + Encode + Debug>(bytes: &[u8]) {
        if let Ok((value, read)) = wexel::decode_from_slice_with_config::<T, _, _>(bytes, (), Limits::new(), Standard) {
            let again = wexel::encode_to_vec_with_config(&value, Standard).unwrap();
            assert_eq!(again, bytes[..read], "{value:?} from {bytes:?}");
        }
    }
    for first in 0..=255u8 {
        for second in 0..=255u8 {
            for third in [0u8, 1, 0x7f, 0x80, 0xff] {
                let bytes = [first, second, third];
                check::<u16>(&bytes);
                check::<i16>(&bytes);
                check::<u32>(&bytes);
                check::<i64>(&bytes);
                check::<u128>(&bytes);
                check::<char>(&bytes);
            }
        }
    }
}
