//! serde values through `Compat` and `BorrowCompat`: the same bytes as the
//! runtime's own types, round trips, borrowing, and errors (never panics) for
//! what the format cannot express.

use std::borrow::Cow;
use std::collections::{BTreeMap, HashMap};
use std::fmt::Debug;

use serde::de::{DeserializeOwned, IgnoredAny, SeqAccess, Visitor};
use serde::ser::SerializeSeq;
use serde::{Deserialize, Deserializer, Serialize, Serializer};
use wexel::error::{DecodeError, EncodeError};
use wexel::serde::{BorrowCompat, Compat};

mod support;
use support::{cat, Wire};

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Newtype(u16);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Point(i8, i8);

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
enum Command {
    Stop,
    Wait(u32),
    Go(i8, i8),
    Say { text: String, loud: bool },
}

#[derive(Serialize, Deserialize, Debug, PartialEq, Clone)]
struct Everything {
    small: u8,
    wide: i128,
    huge: u128,
    ratio: f32,
    letter: char,
    name: String,
    maybe: Option<Vec<u16>>,
    pair: (bool, Newtype),
    unit: Unit,
    point: Point,
    commands: Vec<Command>,
    table: BTreeMap<String, Vec<u8>>,
    fixed: [u8; 3],
}

fn everything() -> Everything {
    Everything {
        small: 1,
        wide: -(1 << 100),
        huge: u128::MAX - 5,
        ratio: 0.25,
        letter: 'ß',
        name: "name".into(),
        maybe: Some(vec![1, 2]),
        pair: (true, Newtype(9)),
        unit: Unit,
        point: Point(-1, 1),
        commands: vec![
            Command::Stop,
            Command::Wait(5),
            Command::Go(1, -1),
            Command::Say {
                text: "hi".into(),
                loud: false,
            },
        ],
        table: [("a".to_string(), vec![1]), ("b".to_string(), vec![])]
            .into_iter()
            .collect(),
        fixed: [7, 8, 9],
    }
}

fn compat_round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: &T) {
    for wire in Wire::ALL {
        let bytes = wire.encode(&Compat(value)).unwrap();
        let (Compat(decoded), read) = wire.decode::<Compat<T>>(&bytes).unwrap();
        assert_eq!((&decoded, read), (value, bytes.len()), "{wire:?}");
        let (BorrowCompat(decoded), read) = wire.borrow_decode::<BorrowCompat<T>>(&bytes).unwrap();
        assert_eq!((&decoded, read), (value, bytes.len()), "{wire:?}");
    }
}

#[test]
fn the_data_model_round_trips() {
    compat_round_trip(&everything());
    compat_round_trip(&Unit);
    compat_round_trip(&Some(Command::Stop));
    compat_round_trip(&Vec::<Everything>::new());
    compat_round_trip(&[("k".to_string(), 1u8)].into_iter().collect::<HashMap<_, _>>());
    compat_round_trip(&(f64::MIN_POSITIVE, i64::MIN, '\0'));
}

#[test]
fn serde_values_take_the_bytes_of_the_matching_native_types() {
    let value = everything();
    let native = (
        (
            value.small,
            value.wide,
            value.huge,
            value.ratio,
            value.letter,
            value.name.clone(),
        ),
        (value.maybe.clone(), (true, 9u16), (), (-1i8, 1i8)),
        (
            4u64, // commands: a count, then each variant's u32 index and fields
            (0u32,),
            (1u32, 5u32),
            (2u32, 1i8, -1i8),
            (3u32, "hi", false),
        ),
        (2u64, ("a", vec![1u8]), ("b", Vec::<u8>::new())),
        value.fixed,
    );
    for wire in Wire::ALL {
        assert_eq!(
            wire.encode(&Compat(&value)).unwrap(),
            wire.encode(&native).unwrap(),
            "{wire:?}"
        );
    }
}

#[test]
fn borrow_compat_borrows_from_the_input() {
    #[derive(Serialize, Deserialize, Debug, PartialEq)]
    struct Borrowing<'a> {
        text: &'a str,
        #[serde(borrow)]
        cow: Cow<'a, str>,
        bytes: &'a [u8],
    }
    let value = Borrowing {
        text: "text",
        cow: Cow::Borrowed("cow"),
        bytes: &[1, 2],
    };
    let bytes = wexel::encode_to_vec(&BorrowCompat(&value)).unwrap();
    let (BorrowCompat(decoded), read) = wexel::borrow_decode_from_slice::<BorrowCompat<Borrowing<'_>>>(&bytes).unwrap();
    assert_eq!((&decoded, read), (&value, bytes.len()));
    let input = bytes.as_ptr_range();
    assert!(input.contains(&decoded.text.as_ptr()));
    assert!(input.contains(&decoded.bytes.as_ptr()));
    assert!(matches!(decoded.cow, Cow::Borrowed(text) if input.contains(&text.as_ptr())));
}

/// A sequence that announces one more element than it writes.
struct Liar;

impl Serialize for Liar {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut seq = serializer.serialize_seq(Some(2))?;
        seq.serialize_element(&1u8)?;
        seq.end()
    }
}

#[test]
fn what_the_format_cannot_express_fails_to_encode() {
    #[derive(Serialize)]
    struct Skips {
        #[serde(skip_serializing_if = "Option::is_none")]
        note: Option<u8>,
    }
    #[derive(Serialize)]
    struct Inner {
        x: u8,
    }
    #[derive(Serialize)]
    struct Flattens {
        #[serde(flatten)]
        inner: Inner,
    }

    // A filter cannot tell its length in advance.
    let unknown_length = (0..2u8).filter(|_| true);
    let cases: Vec<(&str, EncodeError)> = vec![
        (
            "skipped field",
            wexel::encode_to_vec(&Compat(Skips { note: None })).unwrap_err(),
        ),
        (
            "flatten",
            wexel::encode_to_vec(&Compat(Flattens { inner: Inner { x: 1 } })).unwrap_err(),
        ),
        (
            "iterator of unknown length",
            wexel::encode_to_vec(&Compat(SeqOf(std::cell::Cell::new(Some(unknown_length))))).unwrap_err(),
        ),
        (
            "wrong announced length",
            wexel::encode_to_vec(&Compat(Liar)).unwrap_err(),
        ),
    ];
    let expected = [
        EncodeError::SkippedField { name: "note" },
        EncodeError::UnknownLength,
        EncodeError::UnknownLength,
        EncodeError::LengthMismatch { expected: 2, actual: 1 },
    ];
    for ((what, found), expected) in cases.into_iter().zip(expected) {
        assert_eq!(found, expected, "{what}");
    }
    // The same struct encodes while the field is present.
    assert_eq!(wexel::encode_to_vec(&Compat(Skips { note: Some(4) })).unwrap(), [1, 4]);
}

/// Serializes an iterator with `collect_seq`, which gives the length only when the iterator knows it.
struct SeqOf<I>(std::cell::Cell<Option<I>>);

impl<I: Iterator<Item = u8>> Serialize for SeqOf<I> {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.collect_seq(self.0.take().expect("serialized once"))
    }
}

/// Reads the first element of a sequence and ignores the rest.
#[derive(Debug)]
struct FirstOnly(#[allow(dead_code)] u8);

impl<'de> Deserialize<'de> for FirstOnly {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        struct First;
        impl<'de> Visitor<'de> for First {
            type Value = FirstOnly;
            fn expecting(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                f.write_str("a sequence")
            }
            fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<FirstOnly, A::Error> {
                Ok(FirstOnly(seq.next_element()?.unwrap_or(0)))
            }
        }
        deserializer.deserialize_seq(First)
    }
}

#[test]
fn what_the_format_cannot_answer_fails_to_decode() {
    #[derive(Deserialize, Debug)]
    #[serde(untagged)]
    #[allow(dead_code)]
    enum Untagged {
        Number(u8),
        Text(String),
    }
    #[derive(Deserialize, Debug)]
    #[serde(tag = "kind")]
    #[allow(dead_code)]
    enum Internal {
        A { x: u8 },
    }

    let bytes = wexel::encode_to_vec(&(3u64, [1u8, 2, 3])).unwrap();
    let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
        (
            "untagged enum",
            wexel::decode_from_slice::<Compat<Untagged>>(&bytes).unwrap_err(),
            DecodeError::SerdeUnsupported("deserialize_any"),
        ),
        (
            "internally tagged enum",
            wexel::decode_from_slice::<Compat<Internal>>(&bytes).unwrap_err(),
            DecodeError::SerdeUnsupported("deserialize_any"),
        ),
        (
            "ignored value",
            wexel::decode_from_slice::<Compat<IgnoredAny>>(&bytes).unwrap_err(),
            DecodeError::SerdeUnsupported("deserialize_ignored_any"),
        ),
        (
            "elements left unread",
            wexel::decode_from_slice::<Compat<FirstOnly>>(&bytes).unwrap_err(),
            DecodeError::SerdeUnsupported("a visitor that leaves elements of a sequence or map unread"),
        ),
    ];
    for (what, found, expected) in cases {
        assert_eq!(found, expected, "{what}");
    }

    // An unknown variant index is the Deserialize impl's own error.
    let unknown = wexel::decode_from_slice::<Compat<Command>>(&7u32.to_le_bytes()).unwrap_err();
    assert!(
        matches!(&unknown, DecodeError::Custom(message) if message.contains("variant index")),
        "{unknown:?}"
    );
}

#[test]
fn bad_input_gives_the_runtime_errors() {
    let lone_continuation = vec![0x80u8];
    for wire in Wire::BOTH {
        let err = |bytes: &[u8], decode: fn(Wire, &[u8]) -> DecodeError| decode(wire, bytes);
        fn of<T: DeserializeOwned + Debug>(wire: Wire, bytes: &[u8]) -> DecodeError {
            wire.decode::<Compat<T>>(bytes).unwrap_err()
        }
        let cases: Vec<(DecodeError, DecodeError)> = vec![
            (err(&[3], of::<bool>), DecodeError::InvalidBool(3)),
            (err(&wire.u32(0xdfff), of::<char>), DecodeError::InvalidChar(0xdfff)),
            (err(&[2], of::<Option<u8>>), DecodeError::InvalidOptionTag(2)),
            (
                err(&cat(&[&wire.len(1), &[0x80]]), of::<String>),
                DecodeError::InvalidUtf8(std::str::from_utf8(&lone_continuation).unwrap_err()),
            ),
            (
                err(
                    &cat(&[&wire.len(1), &wire.u16(0x1234)]).split_last().unwrap().1,
                    of::<Vec<u16>>,
                ),
                DecodeError::UnexpectedEnd { additional: 1 },
            ),
            (
                err(&cat(&[&wire.index(3), &wire.len(2), b"a"]), of::<Command>),
                DecodeError::UnexpectedEnd { additional: 1 },
            ),
            (err(&[], of::<Everything>), DecodeError::UnexpectedEnd { additional: 1 }),
        ];
        for (found, expected) in cases {
            assert_eq!(found, expected, "{wire:?}");
        }
    }
}

/// Checks that `value` has the same bytes natively and through `Compat`, and
/// that each path reads the other's bytes back as `value`.
fn twins<T>(what: &str, value: T)
where
    T: wexel::Encode + wexel::Decode<()> + Serialize + DeserializeOwned + PartialEq + Debug,
{
    let native = wexel::encode_to_vec(&value).unwrap();
    assert_eq!(
        wexel::encode_to_vec(&Compat(&value)).unwrap(),
        native,
        "{what}: the serde bytes"
    );
    let (Compat(through_serde), read) = wexel::decode_from_slice::<Compat<T>>(&native).unwrap();
    assert_eq!(
        (&through_serde, read),
        (&value, native.len()),
        "{what}: the native bytes through serde"
    );
}

#[test]
fn native_types_and_their_serde_twins_have_the_same_bytes() {
    use std::cell::{Cell, RefCell};
    use std::cmp::Reverse;
    use std::collections::{BTreeSet, HashSet, LinkedList, VecDeque};
    use std::ffi::CString;
    use std::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4};
    use std::num::{NonZero, Wrapping};
    use std::path::PathBuf;
    use std::time::{Duration, UNIX_EPOCH};

    twins("Duration", Duration::new(7, 999_999_999));
    twins("SystemTime", UNIX_EPOCH + Duration::new(1_700_000_000, 5));
    twins("IpAddr", IpAddr::from([10, 0, 0, 1]));
    twins("IpAddr V6", IpAddr::from(Ipv6Addr::LOCALHOST));
    twins("Ipv4Addr", Ipv4Addr::new(1, 2, 3, 4));
    twins("SocketAddrV4", SocketAddrV4::new(Ipv4Addr::LOCALHOST, 8080));
    twins("SocketAddr V4", SocketAddr::from(([127, 0, 0, 1], 80)));
    twins("Option", Some(Some(3u8)));
    twins("Result", Err::<u8, String>("no".into()));
    twins("Range", 3u16..9);
    twins("RangeInclusive", 3u16..=9);
    twins("NonZero", NonZero::new(5u32).unwrap());
    twins("Wrapping", Wrapping(-3i64));
    twins("Reverse", Reverse('r'));
    twins("Cell", Cell::new(4u8));
    twins("RefCell", RefCell::new(vec![1u8]));
    twins("Box", Box::new(9u16));
    twins("VecDeque", VecDeque::from([1u8, 2]));
    twins("LinkedList", LinkedList::from([1u8, 2]));
    twins("BTreeSet", BTreeSet::from([1u32, 7]));
    twins("HashSet", HashSet::from([5u64]));
    twins(
        "BTreeMap",
        BTreeMap::from([(1u8, String::from("a")), (2, String::from("b"))]),
    );
    twins("HashMap", HashMap::from([(1u8, vec![2u8])]));
    twins("tuple", (1u8, 'x', String::from("s"), [1u16, 2, 3], ()));
    twins("PathBuf", PathBuf::from("a/b.txt"));
    twins("CString", CString::new("c text").unwrap());
    twins("char and floats", ('é', 1.5f32, -0.25f64));
    twins("usize and isize", (usize::MAX, isize::MIN));
}

#[test]
fn the_serde_twins_that_differ_are_listed_and_pinned() {
    use std::ffi::OsString;
    use std::net::{Ipv6Addr, SocketAddrV6};
    use std::ops::Bound;

    // serde numbers Bound's variants Unbounded, Included, Excluded; the
    // native impl in declaration order, Included, Excluded, Unbounded.
    let bound = Bound::Excluded(4u8);
    assert_eq!(
        wexel::encode_to_vec(&bound).unwrap(),
        wexel::encode_to_vec(&(1u32, 4u8)).unwrap()
    );
    assert_eq!(
        wexel::encode_to_vec(&Compat(&bound)).unwrap(),
        wexel::encode_to_vec(&(2u32, 4u8)).unwrap()
    );
    let native = wexel::encode_to_vec(&bound).unwrap();
    assert_eq!(
        wexel::decode_from_slice::<Compat<Bound<u8>>>(&native).unwrap().0 .0,
        Bound::Included(4)
    );

    // serde writes a SocketAddrV6 without its flow information and scope id.
    let socket = SocketAddrV6::new(Ipv6Addr::LOCALHOST, 443, 7, 9);
    let serde_bytes = wexel::encode_to_vec(&Compat(&socket)).unwrap();
    assert_eq!(
        serde_bytes,
        wexel::encode_to_vec(&(Ipv6Addr::LOCALHOST, 443u16)).unwrap()
    );
    assert_eq!(
        wexel::encode_to_vec(&socket).unwrap(),
        wexel::encode_to_vec(&(Ipv6Addr::LOCALHOST, 443u16, 7u32, 9u32)).unwrap()
    );

    // serde writes an OsString as an enum of the platform's units; the
    // native impl as UTF-8 text.
    let text = OsString::from("os");
    assert_eq!(
        wexel::encode_to_vec(&text).unwrap(),
        wexel::encode_to_vec("os").unwrap()
    );
    assert_ne!(
        wexel::encode_to_vec(&Compat(&text)).unwrap(),
        wexel::encode_to_vec("os").unwrap()
    );

    // serde hands an ordered map's keys to the map, which sorts them: keys
    // out of order, which the native impl refuses, decode through serde into
    // the sorted map.
    let unordered = wexel::encode_to_vec(&vec![(2u8, 'b'), (1u8, 'a')]).unwrap();
    assert_eq!(
        wexel::decode_from_slice::<BTreeMap<u8, char>>(&unordered).unwrap_err(),
        DecodeError::UnorderedKeys { type_name: "BTreeMap" }
    );
    let (Compat(sorted), _) = wexel::decode_from_slice::<Compat<BTreeMap<u8, char>>>(&unordered).unwrap();
    assert_eq!(sorted, BTreeMap::from([(1, 'a'), (2, 'b')]));
}

#[test]
fn the_serde_path_refuses_what_the_native_impls_refuse() {
    use std::collections::{BTreeSet, HashSet};
    use std::time::{Duration, SystemTime};

    fn both<T: wexel::Decode<()> + DeserializeOwned + Debug>(bytes: &[u8]) -> (DecodeError, DecodeError) {
        let native = wexel::decode_from_slice::<T>(bytes).unwrap_err();
        let through_serde = wexel::decode_from_slice::<Compat<T>>(bytes).unwrap_err();
        (native, through_serde)
    }
    let twice = wexel::encode_to_vec(&vec![(1u8, 5u8), (1, 6)]).unwrap();
    let twice_set = wexel::encode_to_vec(&vec![3u16, 3]).unwrap();
    let nested_twice =
        wexel::encode_to_vec(&vec![(vec![String::from("k")], 1u8), (vec![String::from("k")], 2)]).unwrap();
    let nanos = wexel::encode_to_vec(&(1u64, 1_000_000_000u32)).unwrap();
    let far = wexel::encode_to_vec(&(u64::MAX, 0u32)).unwrap();
    let duplicate = |type_name| DecodeError::DuplicateKey { type_name };
    let cases: Vec<(&str, (DecodeError, DecodeError), DecodeError)> = vec![
        ("BTreeMap", both::<BTreeMap<u8, u8>>(&twice), duplicate("BTreeMap")),
        ("HashMap", both::<HashMap<u8, u8>>(&twice), duplicate("HashMap")),
        ("BTreeSet", both::<BTreeSet<u16>>(&twice_set), duplicate("BTreeSet")),
        ("HashSet", both::<HashSet<u16>>(&twice_set), duplicate("HashSet")),
        (
            "HashMap of Vec keys",
            both::<HashMap<Vec<String>, u8>>(&nested_twice),
            duplicate("HashMap"),
        ),
        (
            "Duration",
            both::<Duration>(&nanos),
            DecodeError::InvalidNanos(1_000_000_000),
        ),
        (
            "SystemTime nanoseconds",
            both::<SystemTime>(&nanos),
            DecodeError::InvalidNanos(1_000_000_000),
        ),
        (
            "SystemTime out of range",
            both::<SystemTime>(&far),
            DecodeError::TimeOutOfRange,
        ),
    ];
    for (what, (native, through_serde), expected) in cases {
        assert_eq!(native, expected, "{what} natively");
        assert_eq!(through_serde, expected, "{what} through serde");
    }
    // A Vec keeps an element twice, through serde too.
    let (Compat(kept), _) = wexel::decode_from_slice::<Compat<Vec<u16>>>(&twice_set).unwrap();
    assert_eq!(kept, [3, 3]);
    // Keys that differ in a nested map are different keys.
    let distinct = wexel::encode_to_vec(&vec![(vec![String::from("k")], 1u8), (vec![String::from("l")], 2)]).unwrap();
    assert!(wexel::decode_from_slice::<Compat<HashMap<Vec<String>, u8>>>(&distinct).is_ok());
}
