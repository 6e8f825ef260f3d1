//! Encoding into a slice writes the bytes of `encode_to_vec` and no byte
//! past them, in every configuration: the rest of the slice keeps what it
//! held, whatever the last part written (a byte, an integer of any width, a
//! string of any length). A slice too short holds the parts that fitted and
//! nothing after them.

use std::fmt::Debug;
use std::marker::PhantomData;

use wexel::config::{BigEndian, Config, ConfigType, FixedWidth, Standard};
use wexel::enc::Encoder;
use wexel::error::EncodeError;
use wexel::Encode;

/// An encoder that keeps the length of every part written to it.
struct Parts<C> {
    lens: Vec<usize>,
    config: PhantomData<C>,
}

impl<C: ConfigType> Encoder for Parts<C> {
    const CONFIG: Config = C::CONFIG;

    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.lens.push(bytes.len());
        Ok(())
    }
}

/// Bytes the slice holds before encoding: two, so that a byte written over
/// one of them by mistake cannot go unseen.
const PATTERNS: [u8; 2] = [0x00, 0xa5];

fn check_in<T: Encode + Debug + ?Sized, C: ConfigType>(value: &T, config: C) {
    let expected = wexel::encode_to_vec_with_config(value, config).unwrap();
    let mut parts = Parts::<C> {
        lens: Vec::new(),
        config: PhantomData,
    };
    value.encode(&mut parts).unwrap();
    assert_eq!(
        parts.lens.iter().sum::<usize>(),
        expected.len(),
        "{value:?} in {config:?}"
    );

    for pattern in PATTERNS {
        // Room to spare, from none to more than any one part: the bytes
        // after the encoding stay as they were.
        for spare in 0..=24 {
            let mut output = vec![pattern; expected.len() + spare];
            assert_eq!(
                wexel::encode_into_slice_with_config(value, &mut output, config),
                Ok(expected.len()),
                "{value:?} in {config:?}"
            );
            assert_eq!(output[..expected.len()], expected, "{value:?} in {config:?}");
            assert!(
                output[expected.len()..].iter().all(|&b| b == pattern),
                "{value:?} in {config:?} with {spare} bytes to spare: {:?}",
                &output[expected.len()..]
            );
        }
        // Too short: the parts that fit, in order up to the first that does
        // not, and nothing after them.
        for capacity in 0..expected.len() {
            let mut fitted = 0;
            for &len in &parts.lens {
                if fitted + len > capacity {
                    break;
                }
                fitted += len;
            }
            let mut output = vec![pattern; capacity];
            assert_eq!(
                wexel::encode_into_slice_with_config(value, &mut output, config),
                Err(EncodeError::OutputTooShort {
                    needed: expected.len(),
                    capacity
                }),
                "{value:?} in {config:?}"
            );
            assert_eq!(
                output[..fitted],
                expected[..fitted],
                "{value:?} in {config:?} into {capacity} bytes"
            );
            assert!(
                output[fitted..].iter().all(|&b| b == pattern),
                "{value:?} in {config:?} into {capacity} bytes: {output:?}"
            );
        }
    }
}

fn check<T: Encode + Debug + ?Sized>(value: &T) {
    check_in(value, Standard);
    check_in(value, FixedWidth);
    check_in(value, BigEndian::<Standard>::new());
    check_in(value, BigEndian::<FixedWidth>::new());
}

#[test]
fn integers_of_every_width_end_where_their_bytes_end() {
    // Each width's first and last values of the variable-length forms.
    let mut values = vec![0u64, 239, 240, 2287, 2288, u64::MAX];
    for width in 2..8 {
        values.extend([(1u64 << (8 * width)) - 1, 1 << (8 * width)]);
    }
    for &n in &values {
        check(&n);
        check(&(n as i64));
        check(&(n as u32));
        check(&(n as u16));
        check(&[n; 3]);
    }
    for n in [0u128, u64::MAX.into(), 1 << 64, u128::MAX] {
        check(&n);
        check(&(n as i128).wrapping_neg());
    }
    check(&(1u8, true, 'é', 1.5f32, -0.25f64, ()));
}

#[test]
fn strings_and_bytes_of_every_short_length_end_where_their_bytes_end() {
    let text: String = (0..300u32).map(|i| char::from(b'a' + (i % 26) as u8)).collect();
    for len in (0..=40).chain([239, 240, 300]) {
        check(&text[..len]);
        check(&text.as_bytes()[..len].to_vec());
        check(&(7u8, &text[..len], Some(len as u64)));
    }
    check(&vec![
        String::from("a"),
        String::new(),
        String::from("abcdefghijklmnopq"),
    ]);
}
