//! The byte layout of the standard library's collections, pointers, wrappers,
//! time, network addresses, ranges and enums, and the error each of their
//! invalid inputs gives.

use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::cmp::Reverse;
use std::collections::hash_map::DefaultHasher;
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::fmt::Debug;
use std::hash::BuildHasherDefault;
use std::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use std::num::{NonZero, Saturating, Wrapping};
use std::ops::Bound;
use std::rc::Rc;
use std::sync::Arc;
use std::time::{Duration, SystemTime, UNIX_EPOCH};

use wexel::error::{AllowedEnumVariants, DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode};

mod support;
use support::{cat, layout, Expected, Per, Wire};

/// The error both decoders give for `bytes` as a `T`, the same in both
/// configurations.
fn err<T>(bytes: impl Expected) -> DecodeError
where
    T: Decode<()> + for<'de> BorrowDecode<'de, ()> + Debug,
{
    let [standard, fixed] = Wire::BOTH.map(|wire| err_in::<T>(wire, &bytes.bytes(wire)));
    assert_eq!(standard, fixed, "the configurations disagree");
    standard
}

/// The error both decoders give for `bytes` as a `T` in `wire`.
fn err_in<T>(wire: Wire, bytes: &[u8]) -> DecodeError
where
    T: Decode<()> + for<'de> BorrowDecode<'de, ()> + Debug,
{
    let owned = wire.decode::<T>(bytes).expect_err("bad input decoded");
    let borrowed = wire.borrow_decode::<T>(bytes).expect_err("bad input borrow-decoded");
    assert_eq!(owned, borrowed, "Decode and BorrowDecode disagree");
    owned
}

type FixedHasher = BuildHasherDefault<DefaultHasher>;

#[test]
fn collections_are_their_length_then_their_elements() {
    let two_u16 = Per(|w: Wire| cat(&[&w.len(2), &w.u16(1), &w.u16(2)]));
    layout(VecDeque::from([1u16, 2]), &two_u16);
    layout(LinkedList::from([1u16, 2]), &two_u16);
    layout(BTreeSet::from([2u16, 1]), &two_u16);
    layout(VecDeque::<u8>::new(), Per(|w: Wire| w.len(0)));
    layout(
        BTreeMap::from([(2u8, String::from("b")), (1, String::from("a"))]),
        Per(|w: Wire| cat(&[&w.len(2), &[1], &w.len(1), b"a", &[2], &w.len(1), b"b"])),
    );
    layout(BTreeMap::<u8, ()>::new(), Per(|w: Wire| w.len(0)));

    for wire in Wire::BOTH {
        // The same bytes as a Vec of the elements, or of the key-value pairs.
        assert_eq!(wire.encode(&vec![1u16, 2]).unwrap(), two_u16.bytes(wire));
        let pairs = wire.encode(&vec![(1u8, 'x'), (2, 'y')]).unwrap();
        assert_eq!(wire.encode(&BTreeMap::from([(1u8, 'x'), (2, 'y')])).unwrap(), pairs);

        let map: HashMap<u32, u64, FixedHasher> = (0..100).map(|i| (i, u64::from(i) * 3)).collect();
        let bytes = wire.encode(&map).unwrap();
        // Keys below 240 and values below 300 take one or two bytes each.
        let expected_len = if wire == Wire::Fixed {
            8 + 100 * 12
        } else {
            1 + 100 + 80 + 20 * 2
        };
        assert_eq!(bytes.len(), expected_len);
        assert_eq!(
            wire.decode::<HashMap<u32, u64, FixedHasher>>(&bytes).unwrap(),
            (map, bytes.len())
        );
        let set: HashSet<String> = ["a", "bc", "def"].into_iter().map(String::from).collect();
        let bytes = wire.encode(&set).unwrap();
        assert_eq!(wire.decode::<HashSet<String>>(&bytes).unwrap(), (set, bytes.len()));

        // A heap writes its internal order, which decodes back unchanged.
        let heap = BinaryHeap::from(vec![3u8, 9, 1, 7, 5]);
        let bytes = wire.encode(&heap).unwrap();
        assert_eq!(bytes, cat(&[&wire.len(5), &heap.iter().copied().collect::<Vec<u8>>()]));
        let (decoded, _) = wire.decode::<BinaryHeap<u8>>(&bytes).unwrap();
        assert_eq!(wire.encode(&decoded).unwrap(), bytes);
        // Elements in any other order make the same heap.
        let (unordered, _) = wire
            .decode::<BinaryHeap<u8>>(&cat(&[&wire.len(3), &[1, 2, 3]]))
            .unwrap();
        assert_eq!(unordered.into_sorted_vec(), [1, 2, 3]);
    }

    // Hashed collections write their iteration order; a single element has only one.
    layout(
        HashSet::<u16, FixedHasher>::from_iter([7]),
        Per(|w: Wire| cat(&[&w.len(1), &w.u16(7)])),
    );
    layout(
        HashMap::<u8, bool>::from([(3, true)]),
        Per(|w: Wire| cat(&[&w.len(1), &[3, 1]])),
    );
}

#[test]
fn a_key_twice_or_out_of_order_is_an_error() {
    let duplicate = |type_name| DecodeError::DuplicateKey { type_name };
    let unordered = |type_name| DecodeError::UnorderedKeys { type_name };
    let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
        (
            "BTreeSet duplicate",
            err::<BTreeSet<u8>>(Per(|w: Wire| cat(&[&w.len(3), &[1, 2, 2]]))),
            duplicate("BTreeSet"),
        ),
        (
            "BTreeSet descending",
            err::<BTreeSet<u8>>(Per(|w: Wire| cat(&[&w.len(2), &[2, 1]]))),
            unordered("BTreeSet"),
        ),
        (
            "BTreeMap duplicate",
            err::<BTreeMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(2), &[1, 5, 1, 6]]))),
            duplicate("BTreeMap"),
        ),
        (
            "BTreeMap descending",
            err::<BTreeMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(2), &[2, 5, 1, 6]]))),
            unordered("BTreeMap"),
        ),
        (
            "HashSet duplicate",
            err::<HashSet<u8>>(Per(|w: Wire| cat(&[&w.len(3), &[4, 1, 4]]))),
            duplicate("HashSet"),
        ),
        (
            "HashMap duplicate",
            err::<HashMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(2), &[1, 5, 1, 5]]))),
            duplicate("HashMap"),
        ),
        (
            "BTreeSet<()> of two",
            err::<BTreeSet<()>>(Per(|w: Wire| w.len(2))),
            duplicate("BTreeSet"),
        ),
        // A short collection is built as its entries arrive and a long one
        // from all of them: either reports the first pair out of order, and
        // only once every entry has decoded.
        (
            "BTreeSet descending then a duplicate",
            err::<BTreeSet<u8>>(Per(|w: Wire| cat(&[&w.len(4), &[1, 3, 2, 2]]))),
            unordered("BTreeSet"),
        ),
        (
            "long BTreeSet with a duplicate then descending",
            err::<BTreeSet<u8>>(Per(|w: Wire| {
                cat(&[&w.len(14), &[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 3, 10, 11]])
            })),
            duplicate("BTreeSet"),
        ),
        (
            "BTreeMap descending then cut",
            err::<BTreeMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(3), &[2, 5, 1, 6, 3]]))),
            DecodeError::UnexpectedEnd { additional: 1 },
        ),
        (
            "long BTreeMap descending then cut",
            err::<BTreeMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(12), &[2, 5, 1, 6], &[7; 19]]))),
            DecodeError::UnexpectedEnd { additional: 1 },
        ),
    ];
    for (what, found, expected) in cases {
        assert_eq!(found, expected, "{what}");
    }
    for wire in Wire::BOTH {
        // The hashed collections take any order.
        let (set, _) = wire.decode::<HashSet<u8>>(&cat(&[&wire.len(3), &[9, 1, 5]])).unwrap();
        assert_eq!(set, HashSet::from([1, 5, 9]));
        // Duplicates stay fine where nothing is keyed.
        let (heap, _) = wire.decode::<BinaryHeap<u8>>(&cat(&[&wire.len(2), &[1, 1]])).unwrap();
        assert_eq!(heap.len(), 2);
    }
    layout(VecDeque::from([1u8, 1]), Per(|w: Wire| cat(&[&w.len(2), &[1, 1]])));
}

#[test]
fn collection_lengths_are_checked_against_the_input() {
    let cases: Vec<(&str, DecodeError, DecodeError)> = vec![
        (
            "BTreeMap",
            err::<BTreeMap<u8, u8>>(Per(|w: Wire| cat(&[&w.len(u64::MAX), &[1, 2]]))),
            DecodeError::UnexpectedEnd {
                additional: usize::try_from(u64::MAX - 2).unwrap_or(usize::MAX),
            },
        ),
        (
            "HashMap",
            err::<HashMap<u64, u64>>(Per(|w: Wire| cat(&[&w.len(1 << 40), &[0; 16]]))),
            DecodeError::UnexpectedEnd {
                additional: usize::try_from((1u64 << 40) - 16).unwrap_or(usize::MAX),
            },
        ),
        (
            "VecDeque short",
            err::<VecDeque<u32>>(Per(|w: Wire| {
                let element = w.u32(1 << 30);
                cat(&[&w.len(2), &element, &element[..element.len() - 2]])
            })),
            DecodeError::UnexpectedEnd { additional: 2 },
        ),
        (
            "LinkedList cut in the length",
            err_in::<LinkedList<u8>>(Wire::Fixed, &[1, 0, 0]),
            DecodeError::UnexpectedEnd { additional: 5 },
        ),
        (
            "LinkedList cut in the length",
            err_in::<LinkedList<u8>>(Wire::Standard, &[0xf9, 0]),
            DecodeError::UnexpectedEnd { additional: 2 },
        ),
    ];
    for (what, found, expected) in cases {
        assert_eq!(found, expected, "{what}");
    }
}

#[test]
fn pointers_and_boxed_slices_are_their_contents() {
    let text = Per(|w: Wire| cat(&[&w.len(2), b"hi"]));
    let numbers = Per(|w: Wire| cat(&[&w.len(2), &w.u16(1), &w.u16(2)]));
    layout(Rc::new(5u8), [5]);
    layout(Arc::new(Some(5u8)), [1, 5]);
    layout(Rc::<str>::from("hi"), &text);
    layout(Arc::<str>::from("hi"), &text);
    layout(Box::<str>::from("hi"), &text);
    layout(Rc::<[u16]>::from([1, 2]), &numbers);
    layout(Arc::<[u16]>::from([1, 2]), &numbers);
    layout(Box::<[u16]>::from([1, 2]), &numbers);
    layout(
        Rc::new(Arc::new(vec![String::from("hi")])),
        Per(|w: Wire| cat(&[&w.len(1), &text.bytes(w)])),
    );
    let not_utf8 = vec![0xff];
    let utf8_error = std::str::from_utf8(&not_utf8).unwrap_err();
    assert_eq!(
        err::<Box<str>>(Per(|w: Wire| cat(&[&w.len(1), &not_utf8]))),
        DecodeError::InvalidUtf8(utf8_error)
    );
    assert_eq!(
        err::<Arc<str>>(Per(|w: Wire| cat(&[&w.len(1), &not_utf8]))),
        DecodeError::InvalidUtf8(utf8_error)
    );
}

#[test]
fn cow_borrows_strings_and_bytes_from_the_input() {
    for wire in Wire::BOTH {
        cows_in(wire);
    }
}

fn cows_in(wire: Wire) {
    let bytes = cat(&[&wire.len(2), b"hi", &wire.len(3), &[7, 8, 9], &wire.u32(4)]);
    type Cows<'a> = (Cow<'a, str>, Cow<'a, [u8]>, Cow<'a, u32>);
    let value: Cows<'_> = (Cow::Borrowed("hi"), Cow::Owned(vec![7, 8, 9]), Cow::Owned(4));
    assert_eq!(wire.encode(&value).unwrap(), bytes);

    let ((text, raw, number), read) = wire.borrow_decode::<Cows<'_>>(&bytes).unwrap();
    assert_eq!(read, bytes.len());
    assert!(matches!(text, Cow::Borrowed("hi")), "{text:?}");
    assert!(matches!(raw, Cow::Borrowed([7, 8, 9])), "{raw:?}");
    assert_eq!(number, Cow::<u32>::Owned(4));
    let input = bytes.as_ptr_range();
    assert!(input.contains(&text.as_ptr()) && input.contains(&raw.as_ptr()));

    // Decode owns.
    let ((text, raw, _), _) = wire.decode::<Cows<'static>>(&bytes).unwrap();
    assert!(matches!(text, Cow::Owned(_)) && matches!(raw, Cow::Owned(_)));
    assert_eq!((&*text, &*raw), ("hi", &[7u8, 8, 9][..]));

    // Cow of other slices decodes owned values.
    let (numbers, _) = wire
        .decode::<Cow<'_, [u16]>>(&cat(&[&wire.len(1), &wire.u16(3)]))
        .unwrap();
    assert_eq!(&*numbers, [3]);
}

#[test]
fn wrappers_cells_and_non_zero_integers_are_their_value() {
    layout(Wrapping(-2i16), Per(|w: Wire| w.i16(-2)));
    layout(Saturating(7u8), [7]);
    layout(Reverse('a'), Per(|w: Wire| w.char('a')));
    layout(Cell::new(3u32), Per(|w: Wire| w.u32(3)));
    layout(RefCell::new(vec![true]), Per(|w: Wire| cat(&[&w.len(1), &[1]])));
    layout(NonZero::new(0x0102u16).unwrap(), Per(|w: Wire| w.u16(0x0102)));
    layout(NonZero::new(-1i64).unwrap(), Per(|w: Wire| w.i64(-1)));
    layout(
        NonZero::new(u128::MAX).unwrap(),
        Per(|w: Wire| {
            if w == Wire::Fixed {
                vec![0xff; 16]
            } else {
                vec![0xff; 17]
            }
        }),
    );
    layout(
        Some(NonZero::new(9usize).unwrap()),
        Per(|w: Wire| cat(&[&[1], &w.u64(9)])),
    );

    let zero = |type_name| DecodeError::UnexpectedZero { type_name };
    assert_eq!(err::<NonZero<u8>>([0]), zero("NonZero<u8>"));
    assert_eq!(err::<NonZero<i32>>(Per(|w: Wire| w.i32(0))), zero("NonZero<i32>"));
    assert_eq!(err::<NonZero<usize>>(Per(|w: Wire| w.u64(0))), zero("NonZero<usize>"));
    assert_eq!(
        err::<Option<NonZero<u128>>>(Per(|w: Wire| cat(&[&[1], &w.len(0), &[0; 8]]))),
        zero("NonZero<u128>")
    );
    assert_eq!(
        err_in::<NonZero<u64>>(Wire::Fixed, &[0; 7]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
    assert_eq!(
        err_in::<NonZero<u64>>(Wire::Standard, &[0xfe, 0, 0, 0, 0, 0, 0]),
        DecodeError::UnexpectedEnd { additional: 2 }
    );

    // A RefCell that is mutably borrowed cannot be read, so it is not encoded.
    let cell = RefCell::new(1u8);
    let _guard = cell.borrow_mut();
    assert_eq!(wexel::encode_to_vec(&cell).unwrap_err(), EncodeError::RefCellBorrowed);
}

#[test]
fn durations_and_system_times_are_seconds_then_nanoseconds() {
    let parts = |secs: u64, nanos: u32| Per(move |w: Wire| cat(&[&w.u64(secs), &w.u32(nanos)]));
    layout(
        Duration::ZERO,
        Per(|w: Wire| if w == Wire::Fixed { vec![0; 12] } else { vec![0; 2] }),
    );
    layout(Duration::new(3, 999_999_999), parts(3, 999_999_999));
    layout(Duration::MAX, parts(u64::MAX, 999_999_999));
    layout(
        UNIX_EPOCH,
        Per(|w: Wire| if w == Wire::Fixed { vec![0; 12] } else { vec![0; 2] }),
    );
    layout(UNIX_EPOCH + Duration::new(1_700_000_000, 5), parts(1_700_000_000, 5));
    // 1.7e9 seconds take a 4-byte payload, 5 ns one byte.
    assert_eq!(
        parts(1_700_000_000, 5).bytes(Wire::Standard),
        [0xfa, 0x00, 0xf1, 0x53, 0x65, 5]
    );

    assert_eq!(
        err::<Duration>(parts(0, 1_000_000_000)),
        DecodeError::InvalidNanos(1_000_000_000)
    );
    assert_eq!(
        err::<SystemTime>(parts(1, u32::MAX)),
        DecodeError::InvalidNanos(u32::MAX)
    );
    assert_eq!(err::<SystemTime>(parts(u64::MAX, 0)), DecodeError::TimeOutOfRange);
    assert_eq!(
        err_in::<Duration>(Wire::Fixed, &[0; 11]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
    assert_eq!(
        err_in::<Duration>(Wire::Standard, &[0]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );

    let before = UNIX_EPOCH - Duration::from_secs(1);
    assert_eq!(wexel::encode_to_vec(&before).unwrap_err(), EncodeError::TimeBeforeEpoch);
}

#[test]
fn network_addresses_are_octets_then_ports() {
    layout(Ipv4Addr::new(192, 168, 0, 1), [192, 168, 0, 1]);
    let v6 = Ipv6Addr::new(0x2001, 0xdb8, 0, 0, 0, 0, 0, 1);
    layout(v6, v6.octets());
    layout(
        IpAddr::from([10, 0, 0, 1]),
        Per(|w: Wire| cat(&[&w.index(0), &[10, 0, 0, 1]])),
    );
    layout(IpAddr::V6(v6), Per(|w: Wire| cat(&[&w.index(1), &v6.octets()])));
    layout(
        SocketAddrV4::new(Ipv4Addr::LOCALHOST, 0x1f90),
        Per(|w: Wire| cat(&[&[127, 0, 0, 1], &w.u16(0x1f90)])),
    );
    let socket_v6 = SocketAddrV6::new(v6, 443, 7, 9);
    let socket_v6_bytes = |w: Wire| cat(&[&v6.octets(), &w.u16(443), &w.u32(7), &w.u32(9)]);
    layout(socket_v6, Per(socket_v6_bytes));
    assert_eq!(
        socket_v6_bytes(Wire::Fixed),
        cat(&[&v6.octets(), &[0xbb, 1], &[7, 0, 0, 0], &[9, 0, 0, 0]])
    );
    assert_eq!(
        socket_v6_bytes(Wire::Standard),
        cat(&[&v6.octets(), &[0xf0, 203], &[7], &[9]])
    );
    layout(
        SocketAddr::V6(socket_v6),
        Per(|w: Wire| cat(&[&w.index(1), &socket_v6_bytes(w)])),
    );
    layout(
        SocketAddr::from(([1, 2, 3, 4], 80)),
        Per(|w: Wire| cat(&[&w.index(0), &[1, 2, 3, 4], &w.u16(80)])),
    );

    let variant = |found, type_name| DecodeError::UnexpectedVariant {
        found,
        type_name,
        allowed: &AllowedEnumVariants::Range { min: 0, max: 1 },
    };
    assert_eq!(
        err::<IpAddr>(Per(|w: Wire| cat(&[&w.index(2), &[1, 2, 3, 4]]))),
        variant(2, "IpAddr")
    );
    assert_eq!(
        err::<SocketAddr>(Per(|w: Wire| w.index(1 << 24))),
        variant(1 << 24, "SocketAddr")
    );
    assert_eq!(
        err_in::<SocketAddrV4>(Wire::Fixed, &[127, 0, 0, 1, 80]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
    assert_eq!(
        err_in::<SocketAddrV4>(Wire::Standard, &[127, 0, 0, 1, 0xf8, 80]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
}

#[test]
fn ranges_are_their_bounds_in_order() {
    layout(3u8..9, [3, 9]);
    // A range whose end is below its start is empty, and kept as it is.
    let (start, end) = (9u8, 3u8);
    layout(start..end, [9, 3]);
    layout(1u16..=2, Per(|w: Wire| cat(&[&w.u16(1), &w.u16(2)])));
    layout(5u8.., [5]);
    layout(..5u8, [5]);
    layout(..=5u8, [5]);
    layout(.., []);
    layout(
        String::from("a")..String::from("b"),
        Per(|w: Wire| cat(&[&w.len(1), b"a", &w.len(1), b"b"])),
    );
    layout(Bound::Included(4u8), Per(|w: Wire| cat(&[&w.index(0), &[4]])));
    layout(Bound::Excluded(4u8), Per(|w: Wire| cat(&[&w.index(1), &[4]])));
    layout(Bound::<u8>::Unbounded, Per(|w: Wire| w.index(2)));
    assert_eq!(
        err::<Bound<u8>>(Per(|w: Wire| cat(&[&w.index(3), &[4]]))),
        DecodeError::UnexpectedVariant {
            found: 3,
            type_name: "Bound",
            allowed: &AllowedEnumVariants::Range { min: 0, max: 2 }
        }
    );
}

#[test]
fn result_is_a_two_variant_enum() {
    layout(Ok::<u8, String>(7), Per(|w: Wire| cat(&[&w.index(0), &[7]])));
    layout(
        Err::<u8, String>("no".into()),
        Per(|w: Wire| cat(&[&w.index(1), &w.len(2), b"no"])),
    );
    layout(Ok::<(), ()>(()), Per(|w: Wire| w.index(0)));
    assert_eq!(
        err::<Result<u8, u8>>(Per(|w: Wire| cat(&[&w.index(2), &[7]]))),
        DecodeError::UnexpectedVariant {
            found: 2,
            type_name: "Result",
            allowed: &AllowedEnumVariants::Range { min: 0, max: 1 }
        }
    );
    assert_eq!(
        err_in::<Result<u8, u8>>(Wire::Fixed, &[1, 0, 0]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );
    assert_eq!(
        err_in::<Result<u8, u8>>(Wire::Standard, &[1]),
        DecodeError::UnexpectedEnd { additional: 1 }
    );

    // A borrowing Result.
    for wire in Wire::BOTH {
        let bytes = cat(&[&wire.index(1), &wire.len(2), b"no"]);
        let (value, _) = wire.borrow_decode::<Result<u8, &str>>(&bytes).unwrap();
        assert_eq!(value, Err("no"));
    }
}

#[test]
fn tuples_up_to_sixteen_and_large_arrays() {
    // The standard library compares and prints tuples of at most 12, so
    // these are checked through their fields.
    type Sixteen = (u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u16);
    let sixteen: Sixteen = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x1110);
    for wire in Wire::BOTH {
        let bytes = wire.encode(&sixteen).unwrap();
        assert_eq!(
            bytes,
            cat(&[&[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15], &wire.u16(0x1110)])
        );
        let (decoded, read) = wire.decode::<Sixteen>(&bytes).unwrap();
        assert_eq!(
            (decoded.0, decoded.12, decoded.14, decoded.15, read),
            (1, 13, 15, 0x1110, bytes.len())
        );
        let bytes = cat(&[&wire.len(1), b"x", &[2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1]]);
        type Thirteen<'a> = (&'a str, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, bool);
        let (borrowed, _) = wire.borrow_decode::<Thirteen<'_>>(&bytes).unwrap();
        assert_eq!((borrowed.0, borrowed.1, borrowed.11, borrowed.12), ("x", 2, 12, true));
    }
    let large = [0xabu8; 1000];
    layout(large, large);
}

#[test]
fn new_errors_describe_themselves() {
    let cases: [(&dyn std::fmt::Display, &str); 13] = [
        (
            &DecodeError::UnexpectedZero {
                type_name: "NonZero<u8>",
            },
            "unexpected zero for NonZero<u8>",
        ),
        (
            &DecodeError::InvalidNanos(1_000_000_000),
            "1000000000 nanoseconds is not below one second",
        ),
        (
            &DecodeError::TimeOutOfRange,
            "the time is out of the range of SystemTime",
        ),
        (
            &DecodeError::DuplicateKey { type_name: "HashMap" },
            "duplicate key in HashMap",
        ),
        (
            &DecodeError::UnorderedKeys { type_name: "BTreeSet" },
            "keys of BTreeSet not in ascending order",
        ),
        (
            &EncodeError::TimeBeforeEpoch,
            "a SystemTime before the Unix epoch cannot be encoded",
        ),
        (
            &EncodeError::RefCellBorrowed,
            "a RefCell was mutably borrowed while being encoded",
        ),
        (
            &EncodeError::LockPoisoned,
            "a Mutex or RwLock was poisoned by a panic while it was held",
        ),
        (
            &EncodeError::NotUtf8 { type_name: "Path" },
            "a Path that is not UTF-8 cannot be encoded",
        ),
        (
            &DecodeError::InteriorNul { position: 3 },
            "a NUL byte at 3 inside a C string",
        ),
        // Messages name types without their module path, as derived enums
        // name themselves in UnexpectedVariant.
        (
            &DecodeError::EmptyEnum {
                type_name: "my_crate::states::Never",
            },
            "Never has no variants and cannot be decoded",
        ),
        (
            &DecodeError::Conversion {
                type_name: "my_crate::Wrapper<my_crate::Inner>",
                message: "empty".into(),
            },
            "the decoded value is not a valid Wrapper<my_crate::Inner>: empty",
        ),
        (
            &DecodeError::StackLimitExceeded { limit: 1024 },
            "collections and pointers nest so deep that decoding would use more than 1024 bytes of stack",
        ),
    ];
    for (error, text) in cases {
        assert_eq!(error.to_string(), text);
    }
}

#[test]
fn paths_and_os_strings_are_utf8_text_and_c_strings_their_bytes() {
    use std::ffi::{CStr, CString, OsStr, OsString};
    use std::path::{Path, PathBuf};

    let text = |text: &str| wexel::encode_to_vec(text).unwrap();
    let text_in = |text: &'static str| Per(move |w: Wire| w.encode(text).unwrap());
    layout(PathBuf::from("dir/file.txt"), text_in("dir/file.txt"));
    layout(OsString::from("name"), text_in("name"));
    layout(CString::new("c text").unwrap(), text_in("c text"));
    assert_eq!(wexel::encode_to_vec(Path::new("p")).unwrap(), text("p"));
    assert_eq!(wexel::encode_to_vec(OsStr::new("o")).unwrap(), text("o"));
    assert_eq!(wexel::encode_to_vec(c"c").unwrap(), text("c"));
    assert_eq!(
        wexel::encode_to_vec(CStr::from_bytes_with_nul(b"\0").unwrap()).unwrap(),
        text("")
    );

    // Borrowed paths and OS strings come from the input.
    let bytes = text("in/place");
    let (path, _) = wexel::borrow_decode_from_slice::<&Path>(&bytes).unwrap();
    assert_eq!(path, Path::new("in/place"));
    assert!(bytes
        .as_ptr_range()
        .contains(&path.as_os_str().as_encoded_bytes().as_ptr()));
    let (os, _) = wexel::borrow_decode_from_slice::<&OsStr>(&bytes).unwrap();
    assert_eq!(os, "in/place");

    // Bytes that are not UTF-8 are refused, as for a String; a NUL inside a C
    // string is refused at its position.
    let not_utf8 = Per(|w: Wire| cat(&[&w.len(2), &[b'a', 0xff]]));
    let utf8_error = String::from_utf8(vec![b'a', 0xff]).unwrap_err().utf8_error();
    assert_eq!(err::<PathBuf>(&not_utf8), DecodeError::InvalidUtf8(utf8_error));
    assert_eq!(err::<OsString>(&not_utf8), DecodeError::InvalidUtf8(utf8_error));
    assert_eq!(
        err::<CString>(Per(|w: Wire| cat(&[&w.len(3), b"a\0b"]))),
        DecodeError::InteriorNul { position: 1 }
    );
    // CString takes any other bytes, UTF-8 or not.
    layout(
        CString::new(vec![0xffu8, 1]).unwrap(),
        Per(|w: Wire| cat(&[&w.len(2), &[0xff, 1]])),
    );

    // An OS string that is not UTF-8 cannot be written.
    #[cfg(unix)]
    {
        use std::os::unix::ffi::OsStrExt;
        let raw = OsStr::from_bytes(&[b'a', 0xff]);
        assert_eq!(
            wexel::encode_to_vec(raw).unwrap_err(),
            EncodeError::NotUtf8 { type_name: "OsStr" }
        );
        assert_eq!(
            wexel::encode_to_vec(Path::new(raw)).unwrap_err(),
            EncodeError::NotUtf8 { type_name: "Path" }
        );
    }
}

#[test]
fn atomics_and_locks_are_their_value() {
    use std::sync::atomic::{AtomicBool, AtomicI16, AtomicI64, AtomicU32, AtomicU8, AtomicUsize, Ordering};
    use std::sync::{Mutex, RwLock};

    fn same_as<T: wexel::Encode + Decode<()> + for<'de> BorrowDecode<'de, ()>, V: wexel::Encode>(value: T, plain: V) {
        let bytes = wexel::encode_to_vec(&plain).unwrap();
        assert_eq!(wexel::encode_to_vec(&value).unwrap(), bytes);
        let (decoded, read) = wexel::decode_from_slice::<T>(&bytes).unwrap();
        assert_eq!(
            (wexel::encode_to_vec(&decoded).unwrap(), read),
            (bytes.clone(), bytes.len())
        );
        let (borrowed, _) = wexel::borrow_decode_from_slice::<T>(&bytes).unwrap();
        assert_eq!(wexel::encode_to_vec(&borrowed).unwrap(), bytes);
    }
    same_as(AtomicBool::new(true), true);
    same_as(AtomicU8::new(7), 7u8);
    same_as(AtomicI16::new(-300), -300i16);
    same_as(AtomicU32::new(70_000), 70_000u32);
    same_as(AtomicI64::new(i64::MIN), i64::MIN);
    same_as(AtomicUsize::new(usize::MAX), usize::MAX);
    same_as(Mutex::new(vec![String::from("m")]), vec![String::from("m")]);
    same_as(RwLock::new((1u8, 'r')), (1u8, 'r'));
    let (flag, _) = wexel::decode_from_slice::<AtomicBool>(&[1]).unwrap();
    assert!(flag.load(Ordering::Relaxed));
    assert_eq!(err::<AtomicBool>(&[2]), DecodeError::InvalidBool(2));
    assert_eq!(
        err::<Mutex<char>>(Per(|w: Wire| w.u32(0xd800))),
        DecodeError::InvalidChar(0xd800)
    );

    // A lock that a panicking thread held is poisoned: not encoded.
    let lock = std::sync::Arc::new(Mutex::new(1u8));
    let held = lock.clone();
    let _ = std::thread::spawn(move || {
        let _guard = held.lock().unwrap();
        panic!("poisons the lock");
    })
    .join();
    assert_eq!(wexel::encode_to_vec(&*lock).unwrap_err(), EncodeError::LockPoisoned);
    let rw = std::sync::Arc::new(RwLock::new(1u8));
    let held = rw.clone();
    let _ = std::thread::spawn(move || {
        let _guard = held.write().unwrap();
        panic!("poisons the lock");
    })
    .join();
    assert_eq!(wexel::encode_to_vec(&*rw).unwrap_err(), EncodeError::LockPoisoned);
}

#[test]
fn an_owned_type_holds_a_static_cow_through_decode_owned() {
    #[derive(wexel::Encode, wexel::Decode, Debug, PartialEq)]
    struct Labels {
        #[wexel(decode_with = "wexel::de::decode_owned")]
        name: Cow<'static, str>,
        #[wexel(decode_with = "wexel::de::decode_owned")]
        raw: Cow<'static, [u8]>,
    }
    let value = Labels {
        name: Cow::Borrowed("static"),
        raw: Cow::Owned(vec![1, 2]),
    };
    let bytes = Per(|w: Wire| w.encode(&("static", vec![1u8, 2])).unwrap());
    layout(value, bytes);
}
