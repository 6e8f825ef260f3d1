//! Decoding arbitrary bytes: random inputs and mutations of valid encodings,
//! decoded as many types, in every configuration. No input may panic; an
//! `Err` is fine, and an `Ok` must be consistent: it read no more than the
//! input, its bytes re-encode to exactly what it read (the format is
//! canonical), decoding only those bytes gives the same result, and `Decode`
//! and `BorrowDecode` agree. Random values round-trip in every configuration.

use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::cmp::Reverse;
use std::collections::hash_map::DefaultHasher;
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::ffi::{CString, OsStr, OsString};
use std::hash::BuildHasherDefault;
use std::net::{IpAddr, Ipv6Addr, SocketAddr, SocketAddrV4};
use std::num::{NonZero, Saturating, Wrapping};
use std::ops::{Bound, Range, RangeInclusive};
use std::panic::{catch_unwind, AssertUnwindSafe};
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::atomic::{AtomicBool, AtomicU32};
use std::sync::{Arc, Mutex, RwLock};
use std::time::{Duration, SystemTime, UNIX_EPOCH};

use serde::{Deserialize, Serialize};
use wexel::serde::{BorrowCompat, Compat};

mod support;
use support::Wire;

/// splitmix64: small, deterministic, good enough to spread test inputs.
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

    /// Bytes that hit the format's edges often: tags, small lengths, high
    /// bits, the prefixes of variable-length integers.
    fn byte(&mut self) -> u8 {
        match self.below(7) {
            0 => 0,
            1 => 1,
            2 => 0xff,
            3 => self.below(8) as u8,
            4 => 0xef + self.below(17) as u8,
            _ => self.next() as u8,
        }
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Event {
    Start,
    Move(i16, i16),
    Say { who: String, what: Option<Vec<char>> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Log {
    events: Vec<Event>,
    counts: BTreeMap<String, u32>,
    raw: Vec<u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Borrowing<'a> {
    #[serde(borrow)]
    name: &'a str,
    parts: Vec<&'a str>,
    bytes: &'a [u8],
}

/// Valid encodings to mutate, so that decoding gets past the first bytes.
fn seeds(wire: Wire) -> Vec<Vec<u8>> {
    let log = Log {
        events: vec![
            Event::Start,
            Event::Move(-1, 2),
            Event::Say {
                who: "ab".into(),
                what: Some(vec!['x', 'é']),
            },
        ],
        counts: [("k".to_string(), 3)].into_iter().collect(),
        raw: vec![1, 2],
    };
    let borrowing = Borrowing {
        name: "n",
        parts: vec!["p", "qr"],
        bytes: &[9],
    };
    vec![
        wire.encode(&(7u32, true, 'c', "text")).unwrap(),
        wire.encode(&vec![String::from("a"), String::from("bc")]).unwrap(),
        wire.encode(&Some(vec!['a', 'b'])).unwrap(),
        wire.encode(&vec![vec![1u16, 2], vec![]]).unwrap(),
        wire.encode(&[Some(true), None]).unwrap(),
        wire.encode(&Compat(&log)).unwrap(),
        wire.encode(&Compat(&borrowing)).unwrap(),
        wire.encode(&vec![(); 5]).unwrap(),
        wire.encode(&(300u16, -5000i32, u64::MAX, 1u128 << 100, 'é')).unwrap(),
    ]
}

/// A mutation of `seed`: bytes changed, cut, added, or a length-like word planted.
fn mutate(seed: &[u8], rng: &mut Rng) -> Vec<u8> {
    let mut bytes = seed.to_vec();
    for _ in 0..=rng.below(3) {
        match rng.below(5) {
            0 if !bytes.is_empty() => {
                let at = rng.below(bytes.len());
                bytes[at] = rng.byte();
            }
            1 => bytes.truncate(rng.below(bytes.len() + 1)),
            2 => {
                let at = rng.below(bytes.len() + 1);
                bytes.insert(at, rng.byte());
            }
            3 if bytes.len() >= 8 => {
                let at = rng.below(bytes.len() - 7);
                // Just past the zero-sized limit, past any input, or small.
                let word = [u64::MAX, 1 << 32, (1 << 20) + 1, rng.below(64) as u64][rng.below(4)];
                bytes[at..at + 8].copy_from_slice(&word.to_le_bytes());
            }
            _ => bytes.push(rng.byte()),
        }
    }
    bytes
}

/// Decodes `bytes` as `$ty` with both decoders and checks the outcome as the
/// module documentation says. `canonical` is false for types whose decoding
/// normalises (maps that sort and merge keys), where re-encoding may differ.
macro_rules! check {
    ($wire:expr, $bytes:expr, $ty:ty, canonical: $canonical:expr, owned: $owned:tt) => {{
        let (wire, bytes): (Wire, &[u8]) = ($wire, $bytes);
        let borrowed = catch_unwind(AssertUnwindSafe(|| wire.borrow_decode::<$ty>(bytes)))
            .unwrap_or_else(|_| panic!("BorrowDecode of {} panicked on {:?} in {wire:?}", stringify!($ty), bytes));
        check!(@owned $owned, wire, bytes, $ty, &borrowed);
        if let Ok((value, read)) = &borrowed {
            assert!(*read <= bytes.len(), "{} read {read} of {} bytes", stringify!($ty), bytes.len());
            let again = wire.borrow_decode::<$ty>(&bytes[..*read]).expect("decoding what was read");
            assert_eq!(again.1, *read);
            let encoded = wire.encode(value).expect("re-encoding a decoded value");
            if $canonical {
                assert_eq!(encoded, &bytes[..*read], "{} re-encoded differently in {wire:?}", stringify!($ty));
                assert_eq!(encoded, wire.encode(&again.0).unwrap());
            } else {
                // A hashed collection's order follows its capacity, which
                // follows the input left; only the length is the same.
                assert_eq!(encoded.len(), wire.encode(&again.0).unwrap().len());
            }
        }
    }};
    (@owned yes, $wire:expr, $bytes:expr, $ty:ty, $borrowed:expr) => {{
        let owned = catch_unwind(|| $wire.decode::<$ty>($bytes))
            .unwrap_or_else(|_| panic!("Decode of {} panicked on {:?} in {:?}", stringify!($ty), $bytes, $wire));
        match (&owned, $borrowed) {
            (Ok((a, read_a)), Ok((b, read_b))) => {
                assert_eq!(read_a, read_b);
                assert_eq!($wire.encode(a).unwrap(), $wire.encode(b).unwrap());
            }
            (Err(a), Err(b)) => assert_eq!(a, b, "Decode and BorrowDecode of {} disagree", stringify!($ty)),
            (a, b) => panic!("Decode and BorrowDecode of {} disagree: {a:?} and {b:?}", stringify!($ty)),
        }
    }};
    (@owned no, $wire:expr, $bytes:expr, $ty:ty, $borrowed:expr) => {};
}

fn check_all(wire: Wire, bytes: &[u8]) {
    check!(wire, bytes, u8, canonical: true, owned: yes);
    check!(wire, bytes, u64, canonical: true, owned: yes);
    check!(wire, bytes, i128, canonical: true, owned: yes);
    check!(wire, bytes, f64, canonical: true, owned: yes);
    check!(wire, bytes, bool, canonical: true, owned: yes);
    check!(wire, bytes, char, canonical: true, owned: yes);
    check!(wire, bytes, usize, canonical: true, owned: yes);
    check!(wire, bytes, String, canonical: true, owned: yes);
    check!(wire, bytes, Vec<u8>, canonical: true, owned: yes);
    check!(wire, bytes, Vec<String>, canonical: true, owned: yes);
    check!(wire, bytes, Vec<Vec<u16>>, canonical: true, owned: yes);
    check!(wire, bytes, Option<Vec<char>>, canonical: true, owned: yes);
    check!(wire, bytes, (u32, bool, char, String), canonical: true, owned: yes);
    check!(wire, bytes, [Option<bool>; 2], canonical: true, owned: yes);
    check!(wire, bytes, [u32; 3], canonical: true, owned: yes);
    check!(wire, bytes, Box<Option<i64>>, canonical: true, owned: yes);
    check!(wire, bytes, Vec<()>, canonical: true, owned: yes);
    check!(wire, bytes, Vec<Option<()>>, canonical: true, owned: yes);
    check!(wire, bytes, &str, canonical: true, owned: no);
    check!(wire, bytes, &[u8], canonical: true, owned: no);
    check!(wire, bytes, Vec<&str>, canonical: true, owned: no);
    check!(wire, bytes, (Option<&str>, [&[u8]; 2]), canonical: true, owned: no);
    check!(wire, bytes, Compat<Vec<Event>>, canonical: true, owned: yes);
    check!(wire, bytes, Compat<Log>, canonical: false, owned: yes);
    check!(wire, bytes, BorrowCompat<Borrowing<'_>>, canonical: true, owned: no);
    check!(wire, bytes, Compat<(u32, bool, char, String)>, canonical: true, owned: yes);
    check!(wire, bytes, Compat<Vec<()>>, canonical: true, owned: yes);
    check!(wire, bytes, (u16, i32, u64, u128, char), canonical: true, owned: yes);
    check!(wire, bytes, (i16, isize, Vec<i64>), canonical: true, owned: yes);
    check!(wire, bytes, Compat<(u16, i64, u128)>, canonical: true, owned: yes);
}

/// A hasher with fixed keys: two maps filled alike iterate alike, so that
/// decoding the same bytes twice gives the same encoding.
type Fixed = BuildHasherDefault<DefaultHasher>;

/// Valid encodings of the standard library's types.
fn std_seeds(wire: Wire) -> Vec<Vec<u8>> {
    let map: BTreeMap<u8, String> = [(1, "a".into()), (4, "bcd".into())].into_iter().collect();
    let hashed: HashMap<u16, Vec<u8>, Fixed> = [(1, vec![2]), (300, vec![]), (7, vec![1, 1])].into_iter().collect();
    let addresses = vec![
        IpAddr::from([10, 0, 0, 1]),
        IpAddr::from(Ipv6Addr::LOCALHOST),
        IpAddr::from([0xfe80, 0, 0, 0, 0, 0, 0, 2]),
    ];
    vec![
        wire.encode(&map).unwrap(),
        wire.encode(&hashed).unwrap(),
        wire.encode(&BTreeSet::from([1u16, 5, 9, 0x100])).unwrap(),
        wire.encode(&BinaryHeap::from(vec![4u8, 1, 8, 2, 2])).unwrap(),
        wire.encode(&(Rc::<str>::from("rc"), Arc::<[u16]>::from([1, 2]), Box::<str>::from("b")))
            .unwrap(),
        wire.encode(&(
            Ok::<u8, String>(3),
            Err::<u8, String>("e".into()),
            Bound::Excluded(2u16),
        ))
        .unwrap(),
        wire.encode(&(Duration::new(5, 999_999_999), UNIX_EPOCH + Duration::new(1_000, 1)))
            .unwrap(),
        wire.encode(&(addresses, SocketAddr::from(([127, 0, 0, 1], 8080))))
            .unwrap(),
        wire.encode(&(
            NonZero::new(3u32).unwrap(),
            Wrapping(-1i8),
            Reverse('r'),
            2u8..7,
            1u16..=1,
        ))
        .unwrap(),
        wire.encode(&(
            Cow::Borrowed("cow"),
            Cow::Borrowed(&b"\x01\x02"[..]),
            Some(Cow::Owned::<u8>(4)),
        ))
        .unwrap(),
        wire.encode(&(PathBuf::from("p/q"), OsString::from("os"), CString::new("c").unwrap()))
            .unwrap(),
        wire.encode(&(
            AtomicU32::new(5),
            AtomicBool::new(true),
            Mutex::new(vec![3u8]),
            RwLock::new('l'),
        ))
        .unwrap(),
        wire.encode(&(vec![Box::new(()); 3], Some(Rc::new(())))).unwrap(),
    ]
}

/// Decodes `bytes` as the standard library's types, as `check_all` does for the basic ones.
fn check_std_types(wire: Wire, bytes: &[u8]) {
    check!(wire, bytes, BTreeMap<u8, String>, canonical: true, owned: yes);
    check!(wire, bytes, BTreeSet<u16>, canonical: true, owned: yes);
    check!(wire, bytes, BTreeSet<()>, canonical: true, owned: yes);
    // Hashed collections write in the order of their buckets and a heap in
    // the order it keeps, neither of which need be the order read.
    check!(wire, bytes, HashMap<u16, Vec<u8>, Fixed>, canonical: false, owned: yes);
    check!(wire, bytes, HashSet<char, Fixed>, canonical: false, owned: yes);
    check!(wire, bytes, BinaryHeap<u8>, canonical: false, owned: yes);
    check!(wire, bytes, VecDeque<u32>, canonical: true, owned: yes);
    check!(wire, bytes, LinkedList<bool>, canonical: true, owned: yes);
    check!(wire, bytes, (Rc<str>, Arc<[u16]>, Box<str>), canonical: true, owned: yes);
    check!(wire, bytes, (Box<[Option<u8>]>, Rc<[char]>, Arc<Box<u16>>), canonical: true, owned: yes);
    check!(wire, bytes, (Result<u8, String>, Result<u8, String>, Bound<u16>), canonical: true, owned: yes);
    check!(wire, bytes, Vec<Result<(), bool>>, canonical: true, owned: yes);
    check!(wire, bytes, (Duration, SystemTime), canonical: true, owned: yes);
    check!(wire, bytes, (Vec<IpAddr>, SocketAddr), canonical: true, owned: yes);
    check!(wire, bytes, (NonZero<u32>, Wrapping<i8>, Reverse<char>, Range<u8>, RangeInclusive<u16>), canonical: true, owned: yes);
    check!(wire, bytes, Vec<Option<NonZero<u16>>>, canonical: true, owned: yes);
    check!(wire, bytes, (Cell<u8>, RefCell<Vec<u8>>, Saturating<i32>), canonical: true, owned: yes);
    check!(wire, bytes, (Cow<'_, str>, Cow<'_, [u8]>, Option<Cow<'_, u8>>), canonical: true, owned: yes);
    check!(wire, bytes, BTreeMap<&str, &[u8]>, canonical: true, owned: no);
    check!(wire, bytes, Vec<Cow<'_, str>>, canonical: true, owned: yes);
    check!(wire, bytes, (PathBuf, OsString, CString), canonical: true, owned: yes);
    check!(wire, bytes, (&Path, &OsStr), canonical: true, owned: no);
    check!(wire, bytes, (AtomicU32, AtomicBool, Mutex<Vec<u8>>, RwLock<char>), canonical: true, owned: yes);
    check!(wire, bytes, (Vec<Box<()>>, Option<Rc<()>>), canonical: true, owned: yes);
}

/// Decodes `bytes` as `$ty` natively and through serde (`Compat`), which read
/// the same bytes: both must succeed with the same value and length, or
/// both fail.
macro_rules! check_twin {
    ($bytes:expr, $($ty:ty),* $(,)?) => {$({
        let bytes: &[u8] = $bytes;
        let native = catch_unwind(|| wexel::decode_from_slice::<$ty>(bytes))
            .unwrap_or_else(|_| panic!("Decode of {} panicked on {:?}", stringify!($ty), bytes));
        let through_serde = catch_unwind(|| wexel::decode_from_slice::<Compat<$ty>>(bytes))
            .unwrap_or_else(|_| panic!("Compat<{}> panicked on {:?}", stringify!($ty), bytes));
        match (&native, &through_serde) {
            (Ok((a, read_a)), Ok((Compat(b), read_b))) => {
                assert_eq!(read_a, read_b, "{} on {bytes:?}", stringify!($ty));
                assert_eq!(wexel::encode_to_vec(a).unwrap(), wexel::encode_to_vec(b).unwrap(), "{} on {bytes:?}", stringify!($ty));
            }
            (Err(_), Err(_)) => {}
            (a, b) => panic!("{} natively {a:?}, through serde {b:?}, on {bytes:?}", stringify!($ty)),
        }
    })*};
}

/// The types whose serde twins have the native bytes and refusals (the
/// ordered collections are not among them: serde sorts their keys).
fn check_twins(bytes: &[u8]) {
    check_twin!(
        bytes,
        (u32, String, Option<char>),
        Vec<u16>,
        HashMap<u8, u8, Fixed>,
        HashSet<u16, Fixed>,
        HashMap<String, Vec<u8>, Fixed>,
        (Duration, SystemTime),
        // Not a `SocketAddr`: serde writes a V6 one without its flow
        // information and scope id.
        (IpAddr, SocketAddrV4),
        Result<u8, String>,
        Vec<Option<NonZero<u16>>>,
        (Range<u8>, RangeInclusive<u16>, Wrapping<i16>, Reverse<u8>),
        [u8; 4],
        (PathBuf, CString),
        (AtomicU32, Mutex<Vec<u8>>, RwLock<bool>),
    );
}

/// Valid encodings of the types that `check_twins` reads.
fn twin_seeds() -> Vec<Vec<u8>> {
    let map: HashMap<u8, u8, Fixed> = [(1, 2), (3, 4), (5, 6)].into_iter().collect();
    let keyed: HashMap<String, Vec<u8>, Fixed> = [("a".into(), vec![1]), ("bc".into(), vec![])].into_iter().collect();
    vec![
        wexel::encode_to_vec(&(7u32, String::from("text"), Some('c'))).unwrap(),
        wexel::encode_to_vec(&map).unwrap(),
        wexel::encode_to_vec(&keyed).unwrap(),
        wexel::encode_to_vec(&HashSet::<u16, Fixed>::from_iter([1, 300, 7])).unwrap(),
        wexel::encode_to_vec(&(Duration::new(5, 999_999_999), UNIX_EPOCH + Duration::new(1_000, 1))).unwrap(),
        wexel::encode_to_vec(&(
            IpAddr::from([10, 0, 0, 1]),
            SocketAddrV4::new([127, 0, 0, 1].into(), 8080),
        ))
        .unwrap(),
        wexel::encode_to_vec(&vec![NonZero::new(3u16), None]).unwrap(),
        wexel::encode_to_vec(&(PathBuf::from("a/b"), CString::new("c").unwrap())).unwrap(),
        wexel::encode_to_vec(&(AtomicU32::new(9), Mutex::new(vec![1u8, 2]), RwLock::new(true))).unwrap(),
    ]
}

#[test]
fn the_serde_path_reads_and_refuses_what_the_native_impls_do() {
    let mut rng = Rng(0xcafe);
    let seeds = twin_seeds();
    for seed in &seeds {
        check_twins(seed);
    }
    for _ in 0..iterations() {
        let seed = &seeds[rng.below(seeds.len())];
        check_twins(&mutate(seed, &mut rng));
        let len = rng.below(32);
        let bytes: Vec<u8> = (0..len).map(|_| rng.byte()).collect();
        check_twins(&bytes);
    }
}

/// Inputs per test; WEXEL_FUZZ_ITERATIONS sets more for a longer run.
fn iterations() -> usize {
    std::env::var("WEXEL_FUZZ_ITERATIONS")
        .ok()
        .and_then(|n| n.parse().ok())
        .unwrap_or(4_000)
}

#[test]
fn random_bytes_never_panic_and_decode_consistently() {
    let mut rng = Rng(0x5eed);
    for _ in 0..iterations() {
        let len = rng.below(48);
        let bytes: Vec<u8> = (0..len).map(|_| rng.byte()).collect();
        for wire in Wire::ALL {
            check_all(wire, &bytes);
            check_std_types(wire, &bytes);
        }
    }
}

#[test]
fn mutated_encodings_never_panic_and_decode_consistently() {
    let mut rng = Rng(0xfeed);
    for wire in Wire::ALL {
        let seeds = seeds(wire);
        for seed in &seeds {
            check_all(wire, seed);
        }
        for _ in 0..iterations() {
            let seed = &seeds[rng.below(seeds.len())];
            check_all(wire, &mutate(seed, &mut rng));
        }
    }
}

#[test]
fn mutated_encodings_of_std_types_never_panic_and_decode_consistently() {
    let mut rng = Rng(0xbeef);
    for wire in Wire::ALL {
        let seeds = std_seeds(wire);
        for seed in &seeds {
            check_std_types(wire, seed);
        }
        for _ in 0..iterations() {
            let seed = &seeds[rng.below(seeds.len())];
            check_std_types(wire, &mutate(seed, &mut rng));
        }
    }
}

#[test]
fn the_checks_accept_valid_encodings() {
    // The consistency checks must see Ok results, or they would check nothing.
    for wire in Wire::ALL {
        let seeds = seeds(wire);
        let decoded = [
            wire.decode::<(u32, bool, char, String)>(&seeds[0]).is_ok(),
            wire.decode::<Vec<String>>(&seeds[1]).is_ok(),
            wire.decode::<Compat<Log>>(&seeds[5]).is_ok(),
            wire.borrow_decode::<BorrowCompat<Borrowing<'_>>>(&seeds[6]).is_ok(),
            wire.decode::<Vec<()>>(&seeds[7]).is_ok(),
            wire.decode::<(u16, i32, u64, u128, char)>(&seeds[8]).is_ok(),
        ];
        assert_eq!(decoded, [true; 6], "seeds in {wire:?}");

        // Each seed of the standard types decodes as the type it was made from.
        let seeds = std_seeds(wire);
        let decoded = [
            wire.decode::<BTreeMap<u8, String>>(&seeds[0]).is_ok(),
            wire.decode::<HashMap<u16, Vec<u8>, Fixed>>(&seeds[1]).is_ok(),
            wire.decode::<BTreeSet<u16>>(&seeds[2]).is_ok(),
            wire.decode::<BinaryHeap<u8>>(&seeds[3]).is_ok(),
            wire.decode::<(Rc<str>, Arc<[u16]>, Box<str>)>(&seeds[4]).is_ok(),
            wire.decode::<(Result<u8, String>, Result<u8, String>, Bound<u16>)>(&seeds[5])
                .is_ok(),
            wire.decode::<(Duration, SystemTime)>(&seeds[6]).is_ok(),
            wire.decode::<(Vec<IpAddr>, SocketAddr)>(&seeds[7]).is_ok(),
            wire.decode::<(
                NonZero<u32>,
                Wrapping<i8>,
                Reverse<char>,
                Range<u8>,
                RangeInclusive<u16>,
            )>(&seeds[8])
                .is_ok(),
            wire.borrow_decode::<(Cow<'_, str>, Cow<'_, [u8]>, Option<Cow<'_, u8>>)>(&seeds[9])
                .is_ok(),
            wire.decode::<(PathBuf, OsString, CString)>(&seeds[10]).is_ok(),
            wire.decode::<(AtomicU32, AtomicBool, Mutex<Vec<u8>>, RwLock<char>)>(&seeds[11])
                .is_ok(),
            wire.decode::<(Vec<Box<()>>, Option<Rc<()>>)>(&seeds[12]).is_ok(),
        ];
        assert_eq!(decoded, [true; 13], "seeds of the standard types in {wire:?}");
    }
}

impl Rng {
    /// An integer of a random bit length, so that every width of the
    /// variable-length forms comes up.
    fn int(&mut self) -> u64 {
        match self.below(65) {
            0 => 0,
            bits => self.next() >> (64 - bits),
        }
    }
}

/// A value of most of the format's shapes.
type Sample = (
    (u16, i16, u32, i32, u64, i64),
    (u128, i128, usize, isize, char, f64),
    (
        String,
        Vec<i64>,
        Option<(bool, f32)>,
        BTreeMap<u32, Vec<u8>>,
        Duration,
        Result<u16, String>,
    ),
);

fn sample(rng: &mut Rng) -> Sample {
    let wide = |rng: &mut Rng| (u128::from(rng.int()) << rng.below(65)) | u128::from(rng.int());
    let text: String = (0..rng.below(300))
        .map(|_| char::from_u32(rng.int() as u32 % 0x11_0000).unwrap_or('·'))
        .collect();
    (
        (
            rng.int() as u16,
            rng.int() as i16,
            rng.int() as u32,
            rng.int() as i32,
            rng.int(),
            rng.int() as i64,
        ),
        (
            wide(rng),
            wide(rng) as i128,
            rng.int() as usize,
            rng.int() as isize,
            char::from_u32(rng.int() as u32).unwrap_or('x'),
            rng.int() as f64,
        ),
        (
            text,
            (0..rng.below(20)).map(|_| rng.int() as i64).collect(),
            (rng.below(2) == 0).then(|| (rng.below(2) == 0, rng.int() as f32)),
            (0..rng.below(5))
                .map(|_| (rng.int() as u32, (0..rng.below(300)).map(|_| rng.byte()).collect()))
                .collect(),
            Duration::new(rng.int(), rng.int() as u32 % 1_000_000_000),
            if rng.below(2) == 0 {
                Ok(rng.int() as u16)
            } else {
                Err("e".repeat(rng.below(3)))
            },
        ),
    )
}

#[test]
fn random_values_round_trip_in_every_configuration() {
    let mut rng = Rng(0xcafe);
    for _ in 0..iterations() / 4 {
        let value = sample(&mut rng);
        for wire in Wire::ALL {
            let bytes = wire.encode(&value).unwrap();
            assert_eq!(wire.encoded_size(&value).unwrap(), bytes.len(), "{wire:?}");
            let mut output = vec![0u8; bytes.len()];
            assert_eq!(wire.encode_into_slice(&value, &mut output), Ok(bytes.len()));
            assert_eq!(output, bytes);
            assert_eq!(
                wire.decode::<Sample>(&bytes).unwrap(),
                (value.clone(), bytes.len()),
                "{wire:?}"
            );
            assert_eq!(wire.borrow_decode::<Sample>(&bytes).unwrap().0, value);
            assert_eq!(wire.decode_from_reader::<Sample>(&bytes).unwrap(), value);
            // One byte short never decodes.
            assert!(wire.decode::<Sample>(&bytes[..bytes.len() - 1]).is_err());
        }
    }
}
