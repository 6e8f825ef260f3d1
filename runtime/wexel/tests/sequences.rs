//! Sequences and collections of numbers and bytes, which the runtime reads
//! many elements at a time from a slice decoder's buffer: values, errors
//! and the bytes read (of a value) are those of reading the elements one by
//! one, in every configuration, for valid, truncated and mutated input.

use std::collections::hash_map::DefaultHasher;
use std::collections::{BTreeSet, HashMap, HashSet, LinkedList, VecDeque};
use std::fmt::Debug;
use std::hash::BuildHasherDefault;

use wexel::config::{BigEndian, ConfigType, FixedWidth, Standard};
use wexel::de::{BorrowDecoder, Decoder, SliceDecoder};
use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode, Encode, Limits};

/// A slice decoder that shows no buffer, so that every element is read one
/// by one through `read`: the reference the buffered reads must match.
struct OneByOne<'de, C>(SliceDecoder<'de, (), C>);

impl<C: ConfigType> Decoder for OneByOne<'_, C> {
    type Context = ();
    const CONFIG: wexel::config::Config = C::CONFIG;

    fn context(&mut self) -> &mut () {
        self.0.context()
    }

    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        self.0.read(buf)
    }

    fn remaining(&self) -> usize {
        self.0.remaining()
    }

    fn read_vec(&mut self, len: usize) -> Result<Vec<u8>, DecodeError> {
        self.0.read_vec(len)
    }

    fn enter_nested(&mut self) -> Result<(), DecodeError> {
        self.0.enter_nested()
    }

    fn exit_nested(&mut self) {
        self.0.exit_nested()
    }

    fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
        self.0.claim_memory(bytes)
    }

    fn release_memory(&mut self, bytes: usize) {
        self.0.release_memory(bytes)
    }
}

impl<'de, C: ConfigType> BorrowDecoder<'de> for OneByOne<'de, C> {
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        self.0.take_bytes(len)
    }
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

    /// Bytes that hit the forms' edges: their prefixes, 0 and 0xFF.
    fn edge_byte(&mut self) -> u8 {
        const EDGES: [u8; 8] = [0x00, 0x01, 0xef, 0xf0, 0xf7, 0xf8, 0xfe, 0xff];
        match self.below(3) {
            0 => self.next() as u8,
            _ => EDGES[self.below(EDGES.len())],
        }
    }
}

/// Decodes `bytes` as `S` with the buffered slice decoder and with
/// [`OneByOne`], owned and borrowed, and checks that both give the same
/// result (compared by `Debug`, so that NaNs compare) and read as far.
fn same_as_one_by_one<S, C>(config: C, bytes: &[u8])
where
    S: Decode<()> + for<'de> BorrowDecode<'de, ()> + Debug,
    C: ConfigType,
{
    let limits = Limits::new();
    let mut buffered = SliceDecoder::with_config(bytes, (), limits, config);
    let mut one_by_one = OneByOne(SliceDecoder::with_config(bytes, (), limits, config));
    let fast = S::decode(&mut buffered);
    let slow = S::decode(&mut one_by_one);
    assert_eq!(
        format!("{fast:?}"),
        format!("{slow:?}"),
        "{} in {config:?} from {bytes:02x?}",
        std::any::type_name::<S>()
    );
    // Where a decoder stops after an error is not defined: the bytes read
    // are compared for values.
    if fast.is_ok() {
        assert_eq!(
            buffered.position(),
            one_by_one.0.position(),
            "bytes read from {bytes:02x?}"
        );
    }

    let mut buffered = SliceDecoder::with_config(bytes, (), limits, config);
    let mut one_by_one = OneByOne(SliceDecoder::with_config(bytes, (), limits, config));
    let fast = S::borrow_decode(&mut buffered);
    let slow = S::borrow_decode(&mut one_by_one);
    assert_eq!(format!("{fast:?}"), format!("{slow:?}"), "borrowed from {bytes:02x?}");
    if fast.is_ok() {
        assert_eq!(buffered.position(), one_by_one.0.position());
    }
}

/// Checks `Vec<T>` and `VecDeque<T>` against [`OneByOne`] on random values
/// made by `value`: the whole encoding, every cut of it, and mutations.
fn check_type<T, C>(config: C, rng: &mut Rng, value: impl Fn(&mut Rng) -> T)
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + Debug,
    C: ConfigType,
{
    for _ in 0..24 {
        let len = match rng.below(4) {
            0 => rng.below(4),
            1 => rng.below(40),
            _ => rng.below(200),
        };
        let values: Vec<T> = (0..len).map(|_| value(rng)).collect();
        let bytes = wexel::encode_to_vec_with_config(&values, config).unwrap();
        // The valid encoding decodes to the values, in one pass.
        let (decoded, read) =
            wexel::decode_from_slice_with_config::<Vec<T>, _, _>(&bytes, (), Limits::new(), config).unwrap();
        assert_eq!(format!("{decoded:?}"), format!("{values:?}"));
        assert_eq!(read, bytes.len());
        same_as_one_by_one::<Vec<T>, C>(config, &bytes);
        same_as_one_by_one::<VecDeque<T>, C>(config, &bytes);
        // Every cut of a short one, a sample of a long one's.
        let cuts: Vec<usize> = if bytes.len() <= 60 {
            (0..bytes.len()).collect()
        } else {
            (0..60).map(|_| rng.below(bytes.len())).collect()
        };
        for cut in cuts {
            same_as_one_by_one::<Vec<T>, C>(config, &bytes[..cut]);
        }
        for _ in 0..20 {
            let mut mutated = bytes.clone();
            for _ in 0..1 + rng.below(3) {
                if !mutated.is_empty() {
                    let at = rng.below(mutated.len());
                    mutated[at] = rng.edge_byte();
                }
            }
            same_as_one_by_one::<Vec<T>, C>(config, &mutated);
        }
    }
}

/// Every number type, the byte types, `bool`, `char`, and options and
/// tuples of them, in the configuration `C`.
fn check_all_types<C: ConfigType>(config: C, seed: u64) {
    let rng = &mut Rng(seed);
    check_type(config, rng, |rng| rng.next() as u8);
    check_type(config, rng, |rng| rng.next() as i8);
    check_type(config, rng, |rng| rng.bits() as u16);
    check_type(config, rng, |rng| rng.bits() as u32);
    check_type(config, rng, |rng| rng.bits());
    check_type(config, rng, |rng| rng.bits() as usize);
    check_type(config, rng, |rng| {
        (u128::from(rng.bits()) << (rng.below(2) * 64)) | u128::from(rng.bits())
    });
    check_type(config, rng, |rng| rng.bits() as i16);
    check_type(config, rng, |rng| rng.bits() as i32);
    check_type(config, rng, |rng| rng.bits() as i64);
    check_type(config, rng, |rng| rng.bits() as isize);
    check_type(config, rng, |rng| {
        ((i128::from(rng.bits() as i64)) << (rng.below(2) * 64)) ^ i128::from(rng.bits())
    });
    check_type(config, rng, |rng| f32::from_bits(rng.next() as u32));
    check_type(config, rng, |rng| f64::from_bits(rng.next()));
    check_type(config, rng, |rng| rng.next() & 1 == 1);
    check_type(config, rng, |rng| {
        char::from_u32(rng.bits() as u32 % 0x11_0000).unwrap_or('\u{fffd}')
    });
    // Options and tuples of such types are read many at a time too.
    check_type(config, rng, |rng| (rng.bits(), rng.bits()));
    check_type(config, rng, |rng| {
        (rng.next() as u8, rng.bits() as i32, rng.next() & 1 == 0)
    });
    check_type(config, rng, |rng| {
        ('x', u128::from(rng.bits()) << 60, rng.bits() as i16)
    });
    check_type(config, rng, |rng| (rng.next() & 1 == 0).then(|| rng.bits() as u32));
    check_type(config, rng, |rng| {
        (
            rng.bits() as u32,
            rng.next() & 1 == 1,
            (rng.next() & 1 == 0).then(|| rng.bits() as u16),
            'x',
        )
    });
}

#[test]
fn number_sequences_decode_as_their_elements_one_by_one() {
    check_all_types(Standard, 1);
    check_all_types(FixedWidth, 2);
    check_all_types(BigEndian::<Standard>::default(), 3);
    check_all_types(BigEndian::<FixedWidth>::default(), 4);
}

#[test]
fn ordered_and_nested_sequences_decode_as_their_elements_one_by_one() {
    let rng = &mut Rng(5);
    for _ in 0..200 {
        let set: BTreeSet<u64> = (0..rng.below(60)).map(|_| rng.bits()).collect();
        let nested: Vec<Vec<u32>> = (0..rng.below(6))
            .map(|_| (0..rng.below(30)).map(|_| rng.bits() as u32).collect())
            .collect();
        for bytes in [
            wexel::encode_to_vec(&set).unwrap(),
            wexel::encode_to_vec(&nested).unwrap(),
        ] {
            let mut mutated = bytes.clone();
            if !mutated.is_empty() {
                let at = rng.below(mutated.len());
                mutated[at] = rng.edge_byte();
            }
            for bytes in [&bytes, &mutated] {
                for cut in 0..=bytes.len() {
                    same_as_one_by_one::<BTreeSet<u64>, _>(Standard, &bytes[..cut]);
                    same_as_one_by_one::<Vec<Vec<u32>>, _>(Standard, &bytes[..cut]);
                }
            }
        }
    }
}

/// A hasher with no random state, so that two sets of the same entries
/// list them in the same order.
type Fixed = BuildHasherDefault<DefaultHasher>;

#[test]
fn hashed_collections_and_lists_of_numbers_decode_as_their_elements_one_by_one() {
    let rng = &mut Rng(6);
    for _ in 0..120 {
        let narrow = |rng: &mut Rng| if rng.below(4) == 0 { rng.bits() } else { rng.bits() % 64 };
        let values: Vec<u64> = (0..rng.below(40)).map(|_| narrow(rng)).collect();
        // A vector of the values reads as a set with their duplicates, and
        // as a map of pairs of them.
        let pairs: Vec<(u16, (u8, bool))> = values.iter().map(|&v| (v as u16, (v as u8, v % 3 == 0))).collect();
        for bytes in [
            wexel::encode_to_vec(&values).unwrap(),
            wexel::encode_to_vec(&pairs).unwrap(),
            wexel::encode_to_vec_with_config(&values, FixedWidth).unwrap(),
        ] {
            let mut mutated = bytes.clone();
            if !mutated.is_empty() {
                let at = rng.below(mutated.len());
                mutated[at] = rng.edge_byte();
            }
            for bytes in [&bytes, &mutated] {
                for cut in 0..=bytes.len() {
                    let bytes = &bytes[..cut];
                    same_as_one_by_one::<HashSet<u64, Fixed>, _>(Standard, bytes);
                    same_as_one_by_one::<HashMap<u16, (u8, bool), Fixed>, _>(Standard, bytes);
                    same_as_one_by_one::<LinkedList<u64>, _>(Standard, bytes);
                    same_as_one_by_one::<HashSet<u64, Fixed>, _>(FixedWidth, bytes);
                }
            }
        }
    }
}

#[test]
fn a_sequence_longer_than_its_input_reports_every_missing_element() {
    // Ten elements announced, three there: the one-by-one rule counts a byte
    // for each element after the first missing one.
    for bytes in [vec![10, 1, 2, 3], vec![10, 0xf8, 0x00, 0x10]] {
        same_as_one_by_one::<Vec<u16>, _>(Standard, &bytes);
    }
    assert_eq!(
        wexel::decode_from_slice::<Vec<u8>>(&[10, 1, 2, 3]).unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 7 }
    );
    assert_eq!(
        wexel::decode_from_slice::<Vec<u32>>(&[10, 1, 2, 3]).unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 7 }
    );
    assert_eq!(
        wexel::decode_from_slice_with_config::<Vec<u64>, _, _>(
            &[3, 0, 0, 0, 0, 0, 0, 0, 9, 0],
            (),
            Limits::new(),
            FixedWidth
        )
        .unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 8 }
    );
}

#[test]
fn a_form_cut_after_its_prefix_ends_the_input_early() {
    // A tuple element whose integer is cut after its prefix byte.
    let out_of_range = DecodeError::IntegerOutOfRange { type_name: "u32" };
    for (prefix, expected) in [
        (0xf0, DecodeError::UnexpectedEnd { additional: 1 }),
        (0xf7, DecodeError::UnexpectedEnd { additional: 1 }),
        (0xf8, DecodeError::UnexpectedEnd { additional: 2 }),
        (0xf9, DecodeError::UnexpectedEnd { additional: 3 }),
        (0xfa, DecodeError::UnexpectedEnd { additional: 4 }),
        (0xfe, out_of_range.clone()),
        (0xff, out_of_range.clone()),
    ] {
        let bytes = [1, 7, prefix];
        assert_eq!(
            wexel::decode_from_slice::<Vec<(u8, u32)>>(&bytes).unwrap_err(),
            expected,
            "{prefix:#x}"
        );
        same_as_one_by_one::<Vec<(u8, u32)>, _>(Standard, &bytes);
    }
}
