//! Sequences and collections, whose elements the runtime's encoders take in
//! bulk (bytes as one part, numbers and the values made of them stored a
//! batch at a time): every encoder writes the bytes that encoding the
//! elements one by one writes, in every configuration, and an output slice
//! too short holds what it would hold one by one.

use std::borrow::Cow;
use std::collections::hash_map::DefaultHasher;
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::fmt::Debug;
use std::hash::BuildHasherDefault;
use std::rc::Rc;
use std::sync::Arc;

use wexel::config::{BigEndian, Config, ConfigType, FixedWidth, Standard};
use wexel::enc::{Encoder, SliceEncoder, VecEncoder};
use wexel::error::EncodeError;
use wexel::Encode;

/// An encoder with only `write`, as one written outside the runtime: every
/// element reaches it one by one, part by part. The reference the bulk
/// paths must match.
struct OneByOne<E>(E);

impl<E: Encoder> Encoder for OneByOne<E> {
    const CONFIG: Config = E::CONFIG;

    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.0.write(bytes)
    }
}

/// The bytes `value` encodes to one by one, in the configuration `C`.
fn one_by_one<T: Encode + ?Sized, C: ConfigType>(value: &T, config: C) -> Vec<u8> {
    let mut encoder = OneByOne(VecEncoder::with_config(Vec::new(), config));
    value.encode(&mut encoder).unwrap();
    encoder.0.into_bytes()
}

/// Checks every encoder of the runtime on `value` against [`one_by_one`]:
/// the vector functions, the size, a writer, and a slice with room to spare
/// (whose tail stays as it was); and when `short`, a slice too short (which
/// holds the bytes the one-by-one parts leave in it, and nothing after
/// them).
fn check_in<T: Encode + Debug + ?Sized, C: ConfigType>(value: &T, config: C, short: bool) {
    let expected = one_by_one(value, config);
    let what = || format!("{} in {config:?}", std::any::type_name::<T>());
    assert_eq!(
        wexel::encode_to_vec_with_config(value, config).unwrap(),
        expected,
        "{}",
        what()
    );
    let mut reused = vec![0xaa];
    wexel::encode_into_vec_with_config(value, &mut reused, config).unwrap();
    assert_eq!(reused[1..], expected, "{}", what());
    assert_eq!(
        wexel::encoded_size_with_config(value, config),
        Ok(expected.len()),
        "{}",
        what()
    );
    let mut written = Vec::new();
    wexel::encode_into_std_write_with_config(value, &mut written, config).unwrap();
    assert_eq!(written, expected, "{}", what());
    // Through `&mut` of an encoder, as nested impls see it.
    let mut encoder = VecEncoder::with_config(Vec::new(), config);
    value.encode(&mut &mut encoder).unwrap();
    assert_eq!(encoder.into_bytes(), expected, "{}", what());

    for spare in [0, 1, 255, 256, 600] {
        let mut output = vec![0xa5; expected.len() + spare];
        assert_eq!(
            wexel::encode_into_slice_with_config(value, &mut output, config),
            Ok(expected.len()),
            "{}",
            what()
        );
        assert_eq!(output[..expected.len()], expected, "{}", what());
        assert!(
            output[expected.len()..].iter().all(|&b| b == 0xa5),
            "{} with {spare} to spare",
            what()
        );
    }
    if !short {
        return;
    }
    // Too short by a little and by a lot, and by about a batch, against the
    // slice encoder fed one by one.
    let mut capacities: Vec<usize> = (0..expected.len()).step_by(1 + expected.len() / 16).collect();
    capacities.extend((1..=6).chain(250..=262).filter_map(|by| expected.len().checked_sub(by)));
    for capacity in capacities {
        let mut fast = vec![0xa5; capacity];
        let mut slow = vec![0xa5; capacity];
        let result = wexel::encode_into_slice_with_config(value, &mut fast, config);
        let mut encoder = OneByOne(SliceEncoder::with_config(&mut slow, config));
        value.encode(&mut encoder).unwrap();
        assert_eq!(result, encoder.0.finish(), "{} into {capacity} bytes", what());
        assert_eq!(
            result,
            Err(EncodeError::OutputTooShort {
                needed: expected.len(),
                capacity
            })
        );
        assert_eq!(fast, slow, "{} into {capacity} bytes", what());
    }
}

fn check_all<T: Encode + Debug + ?Sized>(value: &T, short: bool) {
    check_in(value, Standard, short);
    check_in(value, FixedWidth, short);
    check_in(value, BigEndian::<Standard>::new(), short);
    check_in(value, BigEndian::<FixedWidth>::new(), short);
}

/// [`check_in`] in every configuration, with slices too short.
fn check<T: Encode + Debug + ?Sized>(value: &T) {
    check_all(value, true);
}

/// [`check_in`] in every configuration, with room only: for the sequences
/// that hand their elements over as a vector does.
fn check_like_vec<T: Encode + Debug + ?Sized>(value: &T) {
    check_all(value, false);
}

/// A small deterministic generator (splitmix64).
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9e37_79b9_7f4a_7c15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xbf58_476d_1ce4_e5b9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94d0_49bb_1331_11eb);
        z ^ (z >> 31)
    }

    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }

    /// Bits of a random length, so that every width of form occurs.
    fn bits(&mut self) -> u64 {
        let shift = self.below(64) as u32;
        self.next() >> shift
    }

    /// A length: short, about a batch, or several batches.
    fn len(&mut self) -> usize {
        match self.below(4) {
            0 => self.below(4),
            1 => self.below(40),
            2 => 200 + self.below(120),
            _ => self.below(1200),
        }
    }
}

/// Checks `Vec<T>` of random values made by `value`, in every
/// configuration, and the other sequences of the same values.
fn check_type<T>(rng: &mut Rng, value: impl Fn(&mut Rng) -> T)
where
    T: Encode + Debug + Clone,
{
    for _ in 0..5 {
        let len = rng.len();
        let values: Vec<T> = (0..len).map(|_| value(rng)).collect();
        check(&values);
        check_like_vec(values.as_slice());
        check_like_vec(&values.clone().into_boxed_slice());
        check_like_vec(&Cow::Borrowed(values.as_slice()));
        check_like_vec(&Rc::<[T]>::from(values.clone()));
        check_like_vec(&Arc::<[T]>::from(values.clone()));
        check(&LinkedList::from_iter(values.iter().cloned()));
        // A deque whose elements wrap around its buffer: two slices.
        let mut deque = VecDeque::with_capacity(values.len() + 8);
        deque.extend((0..8).map(|_| value(rng)));
        deque.extend(values.iter().cloned());
        deque.drain(..8);
        check(&deque);
        // References, as a map's iterator gives them.
        check_like_vec(&values.iter().collect::<Vec<&T>>());
    }
}

/// Every type whose values are stored in bulk: the numbers, the byte types,
/// `bool`, `char`, options, tuples and arrays of them, boxes of them.
#[test]
fn sequences_of_values_stored_in_bulk_match_one_by_one() {
    let rng = &mut Rng(0x5eed_0001);
    check_type(rng, |rng| rng.next() as u8);
    check_type(rng, |rng| rng.next() as i8);
    check_type(rng, |rng| rng.bits() as u16);
    check_type(rng, |rng| rng.bits() as u32);
    check_type(rng, |rng| rng.bits());
    check_type(rng, |rng| rng.bits() as usize);
    check_type(rng, |rng| {
        (u128::from(rng.bits()) << (rng.below(2) * 64)) | u128::from(rng.bits())
    });
    check_type(rng, |rng| rng.bits() as i16);
    check_type(rng, |rng| rng.bits() as i32);
    check_type(rng, |rng| rng.bits() as i64);
    check_type(rng, |rng| rng.bits() as isize);
    check_type(rng, |rng| {
        ((i128::from(rng.bits() as i64)) << (rng.below(2) * 64)) ^ i128::from(rng.bits())
    });
    check_type(rng, |rng| f32::from_bits(rng.next() as u32));
    check_type(rng, |rng| f64::from_bits(rng.next()));
    check_type(rng, |rng| rng.next() & 1 == 1);
    check_type(rng, |rng| char::from_u32(rng.bits() as u32 % 0x11_0000).unwrap_or('x'));
    check_type(rng, |rng| (rng.next() & 1 == 1).then(|| rng.bits() as u32));
    check_type(rng, |rng| (rng.bits(), rng.bits() as i64));
    check_type(rng, |rng| {
        (
            rng.bits() as u32,
            rng.next() & 1 == 1,
            (rng.next() & 1 == 1).then(|| rng.bits() as u16),
            'é',
        )
    });
    check_type(rng, |rng| [rng.bits() as u16, rng.bits() as u16, rng.bits() as u16]);
    check_type(rng, |rng| [rng.next() as u8; 5]);
    check_type(rng, |rng| Box::new(rng.bits()));
    // The longest value a batch takes, and one longer: 28 and 29 `u64`s of
    // at most 9 bytes each.
    check_type(rng, |rng| [rng.bits(); 28]);
    check_type(rng, |rng| [rng.bits(); 29]);
    check_type(rng, |rng| (rng.bits() as u128) << 64);
}

/// The collections that are not slices, and sequences of values that are
/// written one by one beside them.
#[test]
fn collections_and_other_elements_match_one_by_one() {
    let rng = &mut Rng(0x5eed_0002);
    type Fixed = BuildHasherDefault<DefaultHasher>;
    for _ in 0..8 {
        let len = rng.len();
        let numbers: Vec<u64> = (0..len).map(|_| rng.bits()).collect();
        check(&numbers.iter().map(|&n| n as i64).collect::<BTreeSet<_>>());
        check(&numbers.iter().map(|&n| n as u32).collect::<BinaryHeap<_>>());
        check(&numbers.iter().map(|&n| (n as u32, n)).collect::<BTreeMap<_, _>>());
        check(&numbers.iter().map(|&n| (n as u16, n)).collect::<HashMap<_, _, Fixed>>());
        check(&numbers.iter().map(|&n| n as i16).collect::<HashSet<_, Fixed>>());
        // Elements that are not stored in bulk, and sequences of sequences.
        check(&numbers.iter().map(|n| n.to_string()).collect::<Vec<_>>());
        check(&numbers.iter().map(|&n| (n, n.to_string())).collect::<Vec<_>>());
        check(
            &numbers
                .iter()
                .map(|&n| (n & 1 == 1).then(|| n.to_string()))
                .collect::<Vec<_>>(),
        );
        check(&numbers.iter().map(|&n| (n, ())).collect::<Vec<_>>());
        check(&numbers.chunks(7).map(<[u64]>::to_vec).collect::<Vec<_>>());
        check(
            &numbers
                .chunks(5)
                .map(|c| c.iter().map(|&n| n as u8).collect::<Vec<_>>())
                .collect::<Vec<_>>(),
        );
        let bytes: Vec<u8> = numbers.iter().map(|&n| n as u8).collect();
        check(&(bytes.len() as u32, bytes.as_slice(), Some(7u16)));
    }
    check(&[0u8; 0]);
    check(&[7u64; 64]);
    check(&Vec::<(u8, ())>::new());
}

/// An encoder that fails after some bytes: the error of a bulk write is the
/// writer's, as one by one.
#[test]
fn a_failing_writer_fails_a_bulk_write() {
    struct Fails(usize);

    impl std::io::Write for Fails {
        fn write(&mut self, buf: &[u8]) -> std::io::Result<usize> {
            if buf.len() > self.0 {
                return Err(std::io::Error::other("full"));
            }
            self.0 -= buf.len();
            Ok(buf.len())
        }

        fn flush(&mut self) -> std::io::Result<()> {
            Ok(())
        }
    }

    let numbers: Vec<u64> = (0..1000).collect();
    let bytes = wexel::encode_to_vec(&numbers).unwrap();
    for room in [0, 1, 100, bytes.len() - 1] {
        let error = wexel::encode_into_std_write(&numbers, &mut Fails(room)).unwrap_err();
        assert_eq!(
            error,
            EncodeError::Io {
                kind: std::io::ErrorKind::Other,
                message: String::from("full")
            }
        );
    }
    assert_eq!(
        wexel::encode_into_std_write(&numbers, &mut Fails(bytes.len())),
        Ok(bytes.len())
    );
}

/// A string is its length as a `usize`, then its bytes, on both sides of
/// the one-byte lengths, in every configuration.
#[test]
fn a_string_is_its_length_then_its_bytes() {
    fn check_text<C: ConfigType>(config: C) {
        let long = "x".repeat(2300);
        for len in [0, 1, 17, 239, 240, 241, 2287, 2288, 2300] {
            let text = &long[..len];
            let mut expected = wexel::encode_to_vec_with_config(&len, config).unwrap();
            expected.extend_from_slice(text.as_bytes());
            assert_eq!(
                wexel::encode_to_vec_with_config(text, config).unwrap(),
                expected,
                "{len} in {config:?}"
            );
            assert_eq!(one_by_one(text, config), expected, "{len} in {config:?}");
            assert_eq!(one_by_one(&String::from(text), config), expected, "{len} in {config:?}");
        }
    }
    check_text(Standard);
    check_text(FixedWidth);
    check_text(BigEndian::<Standard>::new());
    check_text(BigEndian::<FixedWidth>::new());
}
