//! Decoding allocates only what the input backs: length prefixes far past the
//! input are refused before anything is reserved, and the memory held at any
//! time while decoding stays proportional to the input's length. Hostile
//! inputs meet the limits: each gives its error while the memory held stays
//! within a small multiple of the input or of the limit, and deep nesting
//! stops before a 2 MiB stack overflows, whatever the size of the frames of
//! the recursive type. `runtime/test.sh` runs these tests in a release build
//! too, whose frames and inlining differ.

use std::alloc::{GlobalAlloc, Layout, System};
use std::cell::Cell;
use std::collections::{BTreeMap, HashMap, LinkedList, VecDeque};
use std::rc::Rc;
use std::sync::Arc;

use serde::{Deserialize, Serialize};
use wexel::error::DecodeError;
use wexel::serde::Compat;
use wexel::{Decode, Limits};

mod support;

/// The bytes of a length prefix, or any unsigned integer, in the default configuration.
fn len(n: u64) -> Vec<u8> {
    support::varint(n)
}

/// Counts the bytes held by the current thread while tracking is on, and
/// their peak. Per thread, so that other tests running meanwhile do not count.
struct Tracking;

thread_local! {
    static TRACKING: Cell<bool> = const { Cell::new(false) };
    static HELD: Cell<isize> = const { Cell::new(0) };
    static PEAK: Cell<isize> = const { Cell::new(0) };
}

fn account(delta: isize) {
    if TRACKING.with(Cell::get) {
        let held = HELD.with(|held| {
            held.set(held.get() + delta);
            held.get()
        });
        PEAK.with(|peak| peak.set(peak.get().max(held)));
    }
}

unsafe impl GlobalAlloc for Tracking {
    unsafe fn alloc(&self, layout: Layout) -> *mut u8 {
        account(layout.size() as isize);
        System.alloc(layout)
    }

    unsafe fn dealloc(&self, ptr: *mut u8, layout: Layout) {
        account(-(layout.size() as isize));
        System.dealloc(ptr, layout)
    }

    unsafe fn realloc(&self, ptr: *mut u8, layout: Layout, new_size: usize) -> *mut u8 {
        // A reallocation may copy: the old and the new block both exist for
        // a moment.
        account(new_size as isize);
        account(-(layout.size() as isize));
        System.realloc(ptr, layout, new_size)
    }
}

#[global_allocator]
static ALLOCATOR: Tracking = Tracking;

/// Runs `decode` and returns its result with the peak number of bytes held
/// meanwhile, not counting what was held before.
fn peak_of<R>(decode: impl FnOnce() -> R) -> (R, usize) {
    HELD.with(|held| held.set(0));
    PEAK.with(|peak| peak.set(0));
    TRACKING.with(|tracking| tracking.set(true));
    let result = decode();
    TRACKING.with(|tracking| tracking.set(false));
    (result, PEAK.with(Cell::get).max(0) as usize)
}

fn huge_len_then(tail: &[u8]) -> Vec<u8> {
    [&len(u64::MAX)[..], tail].concat()
}

#[derive(Serialize, Deserialize, Debug)]
struct Doc {
    names: Vec<String>,
    index: std::collections::BTreeMap<u32, Vec<u64>>,
}

#[test]
fn huge_length_prefixes_are_refused_without_reserving() {
    let input = huge_len_then(&[1, 2, 3]);
    // A length past the input means the input ended early.
    let expected = DecodeError::UnexpectedEnd {
        additional: usize::try_from(u64::MAX - 3).unwrap_or(usize::MAX),
    };
    let cases: Vec<(&str, (DecodeError, usize))> = vec![
        (
            "Vec<u64>",
            peak_of(|| wexel::decode_from_slice::<Vec<u64>>(&input).unwrap_err()),
        ),
        (
            "Vec<String>",
            peak_of(|| wexel::decode_from_slice::<Vec<String>>(&input).unwrap_err()),
        ),
        (
            "String",
            peak_of(|| wexel::decode_from_slice::<String>(&input).unwrap_err()),
        ),
        (
            "Vec<&str>",
            peak_of(|| wexel::borrow_decode_from_slice::<Vec<&str>>(&input).unwrap_err()),
        ),
        (
            "serde Vec<u64>",
            peak_of(|| wexel::decode_from_slice::<Compat<Vec<u64>>>(&input).unwrap_err()),
        ),
        (
            "serde String",
            peak_of(|| wexel::decode_from_slice::<Compat<String>>(&input).unwrap_err()),
        ),
        (
            "serde bytes",
            peak_of(|| wexel::decode_from_slice::<Compat<serde_bytes_like::Buf>>(&input).unwrap_err()),
        ),
    ];
    for (what, (error, peak)) in cases {
        assert_eq!(error, expected, "{what}");
        assert_eq!(peak, 0, "{what} allocated {peak} bytes before refusing");
    }
}

#[test]
fn memory_held_while_decoding_stays_proportional_to_the_input() {
    // Valid prefixes that announce as many elements as the input could hold,
    // then stop: each decoder may reserve by the bytes left, but no more.
    let mut inputs: Vec<Vec<u8>> = Vec::new();
    for n in [16usize, 256, 4096] {
        let filler = vec![1u8; n];
        let announce = |n: usize| [&len(n as u64)[..], &filler].concat();
        inputs.push(announce(n));
        inputs.push(announce(n / 2));
        // Nested: an outer count whose first element announces the rest.
        inputs.push([&len(n as u64)[..], &announce(n)].concat());
        // As many elements as zero-sized ones may be: serde sequences, whose
        // element size is unknown here, accept it and must still reserve by
        // the bytes left.
        inputs.push(announce(wexel::de::MAX_ZERO_SIZED_LEN));
    }

    for input in &inputs {
        let limit = 64 * input.len() + 1024;
        let peaks = [
            (
                "Vec<u64>",
                peak_of(|| wexel::decode_from_slice::<Vec<u64>>(input).is_ok()).1,
            ),
            (
                "Vec<String>",
                peak_of(|| wexel::decode_from_slice::<Vec<String>>(input).is_ok()).1,
            ),
            (
                "Vec<Vec<u32>>",
                peak_of(|| wexel::decode_from_slice::<Vec<Vec<u32>>>(input).is_ok()).1,
            ),
            (
                "[String; 64]",
                peak_of(|| wexel::decode_from_slice::<[String; 64]>(input).is_ok()).1,
            ),
            (
                "Vec<Option<Vec<u8>>>",
                peak_of(|| wexel::decode_from_slice::<Vec<Option<Vec<u8>>>>(input).is_ok()).1,
            ),
            (
                "serde Vec<String>",
                peak_of(|| wexel::decode_from_slice::<Compat<Vec<String>>>(input).is_ok()).1,
            ),
            (
                "serde Doc",
                peak_of(|| wexel::decode_from_slice::<Compat<Doc>>(input).is_ok()).1,
            ),
        ];
        for (what, peak) in peaks {
            assert!(
                peak <= limit,
                "{what} held {peak} bytes for a {}-byte input",
                input.len()
            );
        }
    }

    // The tracking sees real allocations: a decoded String holds its bytes.
    let text = wexel::encode_to_vec("x".repeat(1000).as_str()).unwrap();
    let (decoded, peak) = peak_of(|| wexel::decode_from_slice::<String>(&text).unwrap());
    assert_eq!(decoded.0.len(), 1000);
    assert!(peak >= 1000, "peak {peak}");
}

/// A large element that takes as many bytes of input as of memory.
#[derive(wexel::Encode, wexel::Decode, Debug, Clone)]
struct Block {
    #[allow(dead_code)]
    data: [u8; 4096],
}

/// The same size in serde's terms (serde's arrays stop at 32 elements).
#[derive(Serialize, Deserialize, Debug, Clone)]
struct SerdeBlock {
    #[allow(dead_code)]
    data: [[u64; 32]; 16],
}

/// A length prefix of `len`, then `filler` bytes of `byte`.
fn prefix_then(n: usize, filler: usize, byte: u8) -> Vec<u8> {
    let mut input = len(n as u64);
    input.resize(input.len() + filler, byte);
    input
}

const MIB: usize = 1 << 20;

#[test]
fn a_length_prefix_of_large_elements_reserves_by_bytes() {
    // "As many Blocks as the bytes allow": each Block takes 4096 bytes, so
    // the input backs only 1/4096th of them.
    let input = prefix_then(8 * MIB - 8, 8 * MIB - 8, 1);
    let default_limit = Limits::new().max_memory_for_slice(input.len());
    let (error, peak) = peak_of(|| wexel::decode_from_slice::<Vec<Block>>(&input).unwrap_err());
    assert!(
        matches!(error, DecodeError::MemoryLimitExceeded { limit, .. } if limit == default_limit),
        "{error:?}"
    );
    assert!(peak < 4096, "held {peak} bytes before refusing");

    // With the memory limit lifted, the reservation is still bounded by the
    // bytes left: the Blocks decode until the input ends.
    let input = prefix_then(MIB - 8, MIB - 8, 1);
    let unlimited = Limits::new().with_max_memory(usize::MAX);
    let (error, peak) =
        peak_of(|| wexel::decode_from_slice_with_limits::<Vec<Block>, _>(&input, (), unlimited).unwrap_err());
    assert!(matches!(error, DecodeError::UnexpectedEnd { .. }), "{error:?}");
    assert!(
        peak <= 3 * input.len(),
        "held {peak} bytes for a {}-byte input",
        input.len()
    );

    // A reader does not know its length; the memory limit refuses the prefix.
    let (error, peak) = peak_of(|| wexel::decode_from_std_read::<Vec<Block>, _>(&mut &input[..]).unwrap_err());
    let reader_limit = Limits::DEFAULT_READER_MAX_MEMORY;
    assert!(
        matches!(error, DecodeError::MemoryLimitExceeded { limit, .. } if limit == reader_limit),
        "{error:?}"
    );
    assert!(peak < 4096, "held {peak} bytes before refusing");
}

#[test]
fn a_reader_grows_a_string_as_its_bytes_arrive() {
    // A length within the reader's memory limit, but only ten bytes follow.
    let input = prefix_then(60 * MIB, 10, b'a');
    let (error, peak) = peak_of(|| wexel::decode_from_std_read::<String, _>(&mut &input[..]).unwrap_err());
    assert_eq!(
        error,
        DecodeError::UnexpectedEnd {
            additional: 60 * MIB - 10
        }
    );
    assert!(
        peak <= 2 * wexel::de::MAX_RESERVE,
        "held {peak} bytes for a {}-byte input",
        input.len()
    );

    // The same through serde's byte buffers.
    let (error, peak) =
        peak_of(|| wexel::decode_from_std_read::<Compat<serde_bytes_like::Buf>, _>(&mut &input[..]).unwrap_err());
    assert_eq!(
        error,
        DecodeError::UnexpectedEnd {
            additional: 60 * MIB - 10
        }
    );
    assert!(
        peak <= 2 * wexel::de::MAX_RESERVE,
        "held {peak} bytes for a {}-byte input",
        input.len()
    );
}

/// Decodes `input` as `T`, expecting the memory limit of a slice of its
/// length, and checks that the memory held stayed within twice the limit
/// (collections grow by doubling past what they claimed).
fn assert_memory_limit<T: Decode<()> + std::fmt::Debug>(what: &str, input: &[u8]) {
    let limit = Limits::new().max_memory_for_slice(input.len());
    let (result, peak) = peak_of(|| wexel::decode_from_slice::<T>(input).map(|_| ()));
    match result {
        Err(DecodeError::MemoryLimitExceeded {
            needed,
            limit: reported,
        }) => {
            assert_eq!(reported, limit, "{what}");
            assert!(needed > limit, "{what}: {needed} is within {limit}");
        }
        other => panic!("{what}: {other:?}"),
    }
    assert!(peak <= 2 * limit, "{what} held {peak} bytes, limit {limit}");
}

#[test]
fn memory_limit_refuses_valid_inputs_that_would_take_far_more_memory() {
    // 1 MiB of zeros: a million `None`s of 4097 bytes each.
    assert_memory_limit::<Vec<Option<Block>>>("Vec<Option<Block>>", &prefix_then(MIB - 8, MIB - 8, 0));

    // Elements that take no input but memory: each inner Vec announces
    // nearly as many pointers to () as bytes are left, which grows with the
    // square of the input.
    let mut nested = len(4095);
    for _ in 0..4095 {
        nested.extend_from_slice(&len(8_000));
    }
    assert_memory_limit::<Vec<Vec<Box<()>>>>("Vec<Vec<Box<()>>>", &nested);

    // Zero-sized elements count one byte each, so their number is bounded too.
    let mut units = len(1000);
    for _ in 0..1000 {
        units.extend_from_slice(&len(wexel::de::MAX_ZERO_SIZED_LEN as u64));
    }
    assert_memory_limit::<Vec<Vec<()>>>("Vec<Vec<()>>", &units);

    // The serde path: sequences of unknown element type may announce a
    // million elements whatever the input; each counts its size.
    let mut serde_nested = len(127);
    for _ in 0..127 {
        serde_nested.extend_from_slice(&len(wexel::de::MAX_ZERO_SIZED_LEN as u64));
    }
    assert_memory_limit::<Compat<Vec<Vec<(Box<()>, Box<()>, Box<()>)>>>>(
        "serde Vec<Vec<(Box<()>, ..)>>",
        &serde_nested,
    );
    assert_memory_limit::<Compat<Vec<Vec<()>>>>("serde Vec<Vec<()>>", &serde_nested);
    // serde's Box allocates unseen, but the Option inside counts its size.
    assert_memory_limit::<Compat<Vec<Box<Option<SerdeBlock>>>>>(
        "serde Vec<Box<Option<Block>>>",
        &prefix_then(MIB - 8, MIB - 8, 0),
    );

    // The standard library's collections and pointers count the same way: a
    // list's nodes count their links, a shared pointer what it allocates.
    assert_memory_limit::<LinkedList<LinkedList<()>>>("LinkedList<LinkedList<()>>", &units);
    assert_memory_limit::<Vec<Rc<Option<Block>>>>("Vec<Rc<Option<Block>>>", &prefix_then(MIB - 8, MIB - 8, 0));
    assert_memory_limit::<VecDeque<Arc<Option<Block>>>>(
        "VecDeque<Arc<Option<Block>>>",
        &prefix_then(MIB - 8, MIB - 8, 0),
    );
    assert_memory_limit::<HashMap<u32, Option<Block>>>(
        "HashMap<u32, Option<Block>>",
        &prefix_then(MIB - 8, MIB - 8, 0),
    );
    assert_memory_limit::<BTreeMap<u32, Option<Block>>>(
        "BTreeMap<u32, Option<Block>>",
        &prefix_then(MIB - 8, MIB - 8, 0),
    );

    // A limit set by the caller is the one enforced. The hundred strings
    // hold 2700 bytes; the vector of them grows from what the input allows
    // to reserve, and the buffers it outgrows count while they live.
    let input = wexel::encode_to_vec(&vec![String::from("abc"); 100]).unwrap();
    let limits = Limits::new().with_max_memory(1000);
    assert!(matches!(
        wexel::decode_from_slice_with_limits::<Vec<String>, _>(&input, (), limits),
        Err(DecodeError::MemoryLimitExceeded { limit: 1000, .. })
    ));
    assert!(
        wexel::decode_from_slice_with_limits::<Vec<String>, _>(&input, (), Limits::new().with_max_memory(5000)).is_ok()
    );
}

/// A linked list: every level passes through one `Box`.
#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug)]
struct Node {
    v: u8,
    next: Option<Box<Node>>,
}

/// A tree whose levels pass through a `Vec`.
#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug)]
struct Tree(Vec<Tree>);

/// An expression tree: every level passes through a `Box` of a derived enum,
/// whose decoding takes more stack per level than the Node chain.
#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug)]
enum Expr {
    Literal(i64),
    Negate(Box<Expr>),
    Add(Box<Expr>, Box<Expr>),
    Call { name: String, args: Vec<Expr> },
    If(Box<Expr>, Box<Expr>, Option<Box<Expr>>),
}

/// `levels` negations of a literal: each a variant index 1, then the
/// literal's index 0 and 7 (zigzag 14).
fn negations(levels: usize) -> Vec<u8> {
    let mut input = vec![1u8; levels];
    input.extend_from_slice(&[0, 14]);
    input
}

/// Chains and trees through the standard library's pointers and collections.
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct RcNode(u8, Option<Rc<RcNode>>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct ArcNode(u8, Option<Arc<ArcNode>>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct DequeTree(VecDeque<DequeTree>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct ListTree(LinkedList<ListTree>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct BoxedSliceTree(Box<[BoxedSliceTree]>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct MapTree(BTreeMap<u8, MapTree>);
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct HashTree(HashMap<u8, HashTree>);

/// `levels` maps each holding one key and the next map.
fn map_tree(levels: usize) -> Vec<u8> {
    let mut input = [1u8, 7].repeat(levels);
    input.push(0);
    input
}

/// `levels` links of a Node chain.
fn chain(levels: usize) -> Vec<u8> {
    let mut input = [0u8, 1].repeat(levels);
    input.extend_from_slice(&[0, 0]);
    input
}

/// `levels` Trees each holding the next.
fn tree(levels: usize) -> Vec<u8> {
    let mut input = vec![1u8; levels];
    input.push(0);
    input
}

/// Runs `work` on a thread with a 2 MiB stack, as a debug build's threads have.
fn on_small_stack<R: Send + 'static>(work: impl FnOnce() -> R + Send + 'static) -> R {
    std::thread::Builder::new()
        .stack_size(2 * MIB)
        .spawn(work)
        .unwrap()
        .join()
        .expect("the decoding thread failed")
}

#[test]
fn depth_limit_stops_deep_nesting_before_the_stack_overflows() {
    on_small_stack(|| {
        let max = Limits::DEFAULT_MAX_DEPTH;
        let depth_error = DecodeError::DepthLimitExceeded { limit: max };

        // 200,000 links in 400 KB: refused, holding little memory.
        let deep = chain(200_000);
        let (error, peak) = peak_of(|| wexel::decode_from_slice::<Node>(&deep).unwrap_err());
        assert_eq!(error, depth_error);
        assert!(peak <= 64 * max * std::mem::size_of::<Node>(), "held {peak} bytes");
        let (error, _) = peak_of(|| wexel::decode_from_std_read::<Node, _>(&mut &deep[..]).unwrap_err());
        assert_eq!(error, depth_error);
        assert_eq!(
            wexel::decode_from_slice::<Tree>(&tree(200_000)).unwrap_err(),
            depth_error
        );

        // Right at the limit, decoding still fits the stack.
        assert_eq!(wexel::decode_from_slice::<Node>(&chain(max)).unwrap().1, 2 * max + 2);
        assert_eq!(
            wexel::decode_from_slice::<Node>(&chain(max + 1)).unwrap_err(),
            depth_error
        );
        assert!(wexel::decode_from_slice::<Tree>(&tree(max - 1)).is_ok());
        assert_eq!(wexel::decode_from_slice::<Tree>(&tree(max)).unwrap_err(), depth_error);
        assert!(wexel::decode_from_slice::<Expr>(&negations(max)).is_ok());
        assert_eq!(
            wexel::decode_from_slice::<Expr>(&negations(max + 1)).unwrap_err(),
            depth_error
        );
        assert_eq!(
            wexel::decode_from_slice::<Expr>(&negations(200_000)).unwrap_err(),
            depth_error
        );

        // The standard library's pointers and collections count a level each.
        fn depth_of<T: Decode<()> + std::fmt::Debug>(input: &[u8]) -> Result<(), DecodeError> {
            wexel::decode_from_slice::<T>(input).map(|_| ())
        }
        let deep_std: [(&str, fn(&[u8]) -> Result<(), DecodeError>, fn(usize) -> Vec<u8>); 7] = [
            ("Rc", depth_of::<RcNode>, chain),
            ("Arc", depth_of::<ArcNode>, chain),
            ("VecDeque", depth_of::<DequeTree>, tree),
            ("LinkedList", depth_of::<ListTree>, tree),
            ("Box<[T]>", depth_of::<BoxedSliceTree>, tree),
            ("BTreeMap", depth_of::<MapTree>, map_tree),
            ("HashMap", depth_of::<HashTree>, map_tree),
        ];
        for (what, decode, input) in deep_std {
            assert_eq!(decode(&input(200_000)), Err(depth_error.clone()), "{what}");
            assert_eq!(decode(&input(max - 1)), Ok(()), "{what}");
        }

        // The serde path counts each struct and present option.
        let (error, _) = peak_of(|| wexel::decode_from_slice::<Compat<Node>>(&deep).unwrap_err());
        assert_eq!(error, depth_error);
        assert!(wexel::decode_from_slice::<Compat<Node>>(&chain(max / 2 - 1)).is_ok());
        assert_eq!(
            wexel::decode_from_slice::<Compat<Tree>>(&tree(200_000)).unwrap_err(),
            depth_error
        );
        assert!(wexel::decode_from_slice::<Compat<Tree>>(&tree(max / 2 - 1)).is_ok());
        assert_eq!(
            wexel::decode_from_slice::<Compat<Expr>>(&negations(200_000)).unwrap_err(),
            depth_error
        );
        assert!(wexel::decode_from_slice::<Compat<Expr>>(&negations(max - 1)).is_ok());

        // Depth counts nesting, not siblings: a level ends with its value.
        let wide = wexel::encode_to_vec(&vec![vec![vec![1u8]; 3]; 1000]).unwrap();
        let three = Limits::new().with_max_depth(3);
        assert!(wexel::decode_from_slice_with_limits::<Vec<Vec<Vec<u8>>>, _>(&wide, (), three).is_ok());
        assert!(wexel::decode_from_slice_with_limits::<Compat<Vec<Vec<Vec<u8>>>>, _>(&wide, (), three).is_ok());
        let boxes = wexel::encode_to_vec(&vec![Box::new(Some(Box::new(1u8))); 1000]).unwrap();
        let (decoded, _) =
            wexel::decode_from_slice_with_limits::<Vec<Box<Option<Box<u8>>>>, _>(&boxes, (), three).unwrap();
        assert_eq!(decoded.len(), 1000);

        // A limit set by the caller is the one enforced.
        let shallow = Limits::new().with_max_depth(10);
        let error = wexel::decode_from_slice_with_limits::<Node, _>(&chain(11), (), shallow).unwrap_err();
        assert_eq!(error, DecodeError::DepthLimitExceeded { limit: 10 });
        assert!(wexel::decode_from_slice_with_limits::<Node, _>(&chain(10), (), shallow).is_ok());
    });
}

/// A byte buffer deserialized through `deserialize_byte_buf`, as serde's
/// byte-buffer helpers do.
mod serde_bytes_like {
    use serde::de::{Deserializer, Visitor};

    #[derive(Debug)]
    pub struct Buf(#[allow(dead_code)] pub Vec<u8>);

    impl<'de> serde::Deserialize<'de> for Buf {
        fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
            struct BufVisitor;
            impl<'de> Visitor<'de> for BufVisitor {
                type Value = Buf;
                fn expecting(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                    f.write_str("bytes")
                }
                fn visit_byte_buf<E>(self, bytes: Vec<u8>) -> Result<Buf, E> {
                    Ok(Buf(bytes))
                }
            }
            deserializer.deserialize_byte_buf(BufVisitor)
        }
    }
}

/// A wide struct recursing through a box: each level decodes 39 fields, which
/// a debug build gives frames of about 11 KiB.
#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug, Default)]
#[allow(dead_code)]
struct Wide {
    a0: u64,
    a1: u64,
    a2: u64,
    a3: u64,
    a4: u64,
    a5: u64,
    a6: u64,
    a7: u64,
    a8: u64,
    a9: u64,
    b0: String,
    b1: String,
    b2: String,
    b3: String,
    b4: String,
    b5: String,
    b6: String,
    b7: String,
    b8: String,
    b9: String,
    c0: Option<u32>,
    c1: Option<u32>,
    c2: Option<u32>,
    c3: Option<u32>,
    c4: Option<u32>,
    c5: Option<u32>,
    c6: Option<u32>,
    c7: Option<u32>,
    c8: Option<u32>,
    c9: Option<u32>,
    d0: (u8, u16),
    d1: (u8, u16),
    d2: (u8, u16),
    d3: (u8, u16),
    d4: (u8, u16),
    d5: (u8, u16),
    d6: (u8, u16),
    d7: (u8, u16),
    d8: (u8, u16),
    next: Option<Box<Wide>>,
}

/// A recursive enum whose sibling variants are fat.
#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug)]
#[allow(dead_code)]
enum Fat {
    Next(Option<Box<Fat>>),
    A([u64; 8], String, Option<Vec<u8>>, (u64, u64, u64)),
    B {
        x: [u32; 16],
        y: String,
        z: Vec<String>,
    },
    C(String, String, String, String, String, String),
    D(Option<String>, Option<String>, Option<String>, Option<String>),
    E([u16; 24], u128, u128),
    F((String, u64), (String, u64), (String, u64), (String, u64)),
    G {
        a: Vec<u64>,
        b: Vec<u64>,
        c: Vec<u64>,
        d: [u8; 32],
    },
    H(i128, i128, i128, i128, i128, i128),
    I {
        name: String,
        parts: [Option<u64>; 8],
    },
}

/// `levels` levels of a type whose last byte, with no next level, is the
/// `None` tag of its `Option<Box<..>>`: each level is `leaf` with that tag
/// turned into `Some`'s. Built from the runtime's own encoding of the leaf.
fn recursion(leaf: &[u8], levels: usize) -> Vec<u8> {
    let (tag, head) = leaf.split_last().unwrap();
    assert_eq!(*tag, 0, "the leaf ends with a None tag");
    let mut input = [head, &[1]].concat().repeat(levels);
    input.extend_from_slice(leaf);
    input
}

/// Runs `work` on a thread with a stack of `bytes`.
fn on_stack<R: Send + 'static>(bytes: usize, work: impl FnOnce() -> R + Send + 'static) -> R {
    std::thread::Builder::new()
        .stack_size(bytes)
        .spawn(work)
        .unwrap()
        .join()
        .expect("the decoding thread failed")
}

#[test]
fn the_stack_limit_stops_any_recursive_type_before_a_2_mib_stack_overflows() {
    fn stops(what: &str, result: Result<(), DecodeError>) {
        let error = result.expect_err(what);
        assert!(
            matches!(
                error,
                DecodeError::StackLimitExceeded { .. } | DecodeError::DepthLimitExceeded { .. }
            ),
            "{what}: {error:?}"
        );
    }
    fn decode<T: Decode<()>>(input: &[u8], limits: Limits) -> Result<(), DecodeError> {
        wexel::decode_from_slice_with_limits::<T, _>(input, (), limits).map(|_| ())
    }
    fn read<T: Decode<()>>(input: &[u8], limits: Limits) -> Result<(), DecodeError> {
        wexel::decode_from_std_read_with_limits::<T, _, _>(&mut &input[..], (), limits).map(|_| ())
    }
    on_stack(2 * MIB, || {
        let wide = recursion(&wexel::encode_to_vec(&Wide::default()).unwrap(), 100_000);
        let fat = recursion(&wexel::encode_to_vec(&Fat::Next(None)).unwrap(), 100_000);
        let defaults = Limits::new();
        // Without a depth limit, the stack limit alone stops them.
        let stack_only = Limits::new().with_max_depth(usize::MAX);
        let stack_error = DecodeError::StackLimitExceeded {
            limit: Limits::DEFAULT_MAX_STACK,
        };
        for limits in [defaults, stack_only] {
            stops("Wide", decode::<Wide>(&wide, limits));
            stops("Fat", decode::<Fat>(&fat, limits));
            stops("Wide from a reader", read::<Wide>(&wide, limits));
            stops("Fat from a reader", read::<Fat>(&fat, limits));
            stops("serde Wide", decode::<Compat<Wide>>(&wide, limits));
            stops("serde Fat", decode::<Compat<Fat>>(&fat, limits));
            stops("Node", decode::<Node>(&chain(100_000), limits));
        }
        assert_eq!(decode::<Wide>(&wide, stack_only), Err(stack_error.clone()));
        assert_eq!(decode::<Compat<Fat>>(&fat, stack_only), Err(stack_error.clone()));
        assert_eq!(read::<Tree>(&tree(100_000), stack_only), Err(stack_error));

        // Valid values of a moderate depth still decode.
        let (value, read) =
            wexel::decode_from_slice::<Wide>(&recursion(&wexel::encode_to_vec(&Wide::default()).unwrap(), 40)).unwrap();
        let mut levels = 0;
        let mut level = &value;
        while let Some(next) = &level.next {
            levels += 1;
            level = next;
        }
        assert_eq!(
            (levels, read),
            (
                40,
                recursion(&wexel::encode_to_vec(&Wide::default()).unwrap(), 40).len()
            )
        );
        assert!(
            wexel::decode_from_slice::<Fat>(&recursion(&wexel::encode_to_vec(&Fat::Next(None)).unwrap(), 40)).is_ok()
        );
    });

    // On a smaller stack, a smaller limit: half of the stack.
    on_stack(256 << 10, || {
        let wide = recursion(&wexel::encode_to_vec(&Wide::default()).unwrap(), 10_000);
        let limits = Limits::new().with_max_stack(128 << 10).with_max_depth(usize::MAX);
        assert_eq!(
            decode::<Wide>(&wide, limits),
            Err(DecodeError::StackLimitExceeded { limit: 128 << 10 })
        );
        assert_eq!(
            read::<Node>(&chain(100_000), limits),
            Err(DecodeError::StackLimitExceeded { limit: 128 << 10 })
        );
    });
}

/// Decodes `input` as `T` with `decode`, expecting `MemoryLimitExceeded` with
/// `limit` or success as `ok` says, and checks that the memory held meanwhile
/// stayed within the limit (and a sixteenth for the test's own allocations).
fn assert_within<T>(what: &str, limit: usize, ok: bool, decode: impl FnOnce() -> Result<T, DecodeError>) {
    let (result, peak) = peak_of(|| decode().map(|_| ()));
    match result {
        Ok(()) => assert!(ok, "{what} decoded"),
        Err(DecodeError::MemoryLimitExceeded { limit: reported, .. }) if !ok => assert_eq!(reported, limit, "{what}"),
        Err(other) => panic!("{what}: {other:?}"),
    }
    assert!(peak <= limit + limit / 16, "{what} held {peak} bytes, limit {limit}");
}

/// Elements that take no input: their fields are all skipped.
#[derive(wexel::Encode, wexel::Decode, Debug, PartialEq, Clone, Default)]
struct Skipped {
    #[wexel(skip)]
    count: u64,
}

#[test]
fn every_allocation_counts_against_the_memory_limit() {
    // 257 bytes: 64 sequences of a million shared pointers to (), which take
    // no input but a reference count each.
    let mut pointers = len(64);
    for _ in 0..64 {
        pointers.extend_from_slice(&len(wexel::de::MAX_ZERO_SIZED_LEN as u64));
    }
    assert_eq!(pointers.len(), 257);
    let reader = Limits::DEFAULT_READER_MAX_MEMORY;
    let slice = Limits::new().max_memory_for_slice(pointers.len());
    assert_within("Vec<Vec<Rc<()>>> from a reader", reader, false, || {
        wexel::decode_from_std_read::<Vec<Vec<Rc<()>>>, _>(&mut &pointers[..])
    });
    assert_within("Vec<Vec<Arc<()>>> from a reader", reader, false, || {
        wexel::decode_from_std_read::<Vec<Vec<Arc<()>>>, _>(&mut &pointers[..])
    });
    assert_within("Vec<Vec<Rc<()>>> from a slice", slice, false, || {
        wexel::decode_from_slice::<Vec<Vec<Rc<()>>>>(&pointers)
    });
    assert_within("Vec<VecDeque<Arc<()>>> from a slice", slice, false, || {
        wexel::decode_from_slice::<Vec<VecDeque<Arc<()>>>>(&pointers)
    });
    assert_within("Vec<Vec<Box<()>>> from a slice", slice, false, || {
        wexel::decode_from_slice::<Vec<Vec<Box<()>>>>(&pointers)
    });
    assert_within("Vec<LinkedList<Skipped>> from a slice", slice, false, || {
        wexel::decode_from_slice::<Vec<LinkedList<Skipped>>>(&pointers)
    });

    // A sequence of large elements, all in the input, grows by doubling: the
    // buffer it outgrows counts until its elements have moved.
    let blocks = wexel::encode_to_vec(&vec![Block { data: [7; 4096] }; 1500]).unwrap();
    let serde_blocks = wexel::encode_to_vec(&Compat(vec![SerdeBlock { data: [[7; 32]; 16] }; 1500])).unwrap();
    let limits = |bytes| Limits::new().with_max_memory(bytes);
    for (bytes, ok) in [(8 * MIB, false), (12 * MIB, true)] {
        assert_within("Vec<Block> from a reader", bytes, ok, || {
            wexel::decode_from_std_read_with_limits::<Vec<Block>, _, _>(&mut &blocks[..], (), limits(bytes))
        });
        assert_within("Vec<Block> from a slice", bytes, ok, || {
            wexel::decode_from_slice_with_limits::<Vec<Block>, _>(&blocks, (), limits(bytes))
        });
    }
    // The serde path does not see the visitor's vector, so it counts each
    // element three times: enough for a vector that grows by doubling.
    for (bytes, ok) in [(8 * MIB, false), (18 * MIB, true)] {
        assert_within("serde Vec<Block>", bytes, ok, || {
            wexel::decode_from_std_read_with_limits::<Compat<Vec<SerdeBlock>>, _, _>(
                &mut &serde_blocks[..],
                (),
                limits(bytes),
            )
        });
    }

    // Hashed and ordered maps count their tables and nodes as they grow.
    let entries: BTreeMap<u64, [u64; 7]> = (0..100_000).map(|key| (key, [key; 7])).collect();
    let map_bytes = wexel::encode_to_vec(&entries).unwrap();
    for (bytes, ok) in [(8 * MIB, false), (32 * MIB, true)] {
        assert_within("HashMap<u64, [u64; 7]>", bytes, ok, || {
            wexel::decode_from_std_read_with_limits::<HashMap<u64, [u64; 7]>, _, _>(
                &mut &map_bytes[..],
                (),
                limits(bytes),
            )
        });
        assert_within("BTreeMap<u64, [u64; 7]>", bytes, ok, || {
            wexel::decode_from_std_read_with_limits::<BTreeMap<u64, [u64; 7]>, _, _>(
                &mut &map_bytes[..],
                (),
                limits(bytes),
            )
        });
        assert_within("Rc<[(u64, [u64; 7])]>", bytes, ok, || {
            wexel::decode_from_std_read_with_limits::<Rc<[(u64, [u64; 7])]>, _, _>(
                &mut &map_bytes[..],
                (),
                limits(bytes),
            )
        });
    }
}

#[test]
fn elements_that_take_no_input_decode_from_slices_and_readers() {
    fn both<T: Decode<()> + wexel::Encode + std::fmt::Debug>(what: &str, bytes: &[u8]) {
        let (from_slice, read) =
            wexel::decode_from_slice::<T>(bytes).unwrap_or_else(|error| panic!("{what}: {error:?}"));
        assert_eq!(read, bytes.len(), "{what}");
        assert_eq!(wexel::encode_to_vec(&from_slice).unwrap(), bytes, "{what}");
        let from_reader =
            wexel::decode_from_std_read::<T, _>(&mut &bytes[..]).unwrap_or_else(|error| panic!("{what}: {error:?}"));
        assert_eq!(wexel::encode_to_vec(&from_reader).unwrap(), bytes, "{what}");
    }
    both::<Vec<Box<()>>>("Vec<Box<()>>", &wexel::encode_to_vec(&vec![Box::new(()); 3]).unwrap());
    both::<Vec<Rc<()>>>("Vec<Rc<()>>", &wexel::encode_to_vec(&vec![Rc::new(()); 3]).unwrap());
    both::<VecDeque<Arc<()>>>(
        "VecDeque<Arc<()>>",
        &wexel::encode_to_vec(&VecDeque::from(vec![Arc::new(()); 3])).unwrap(),
    );
    both::<Vec<Skipped>>(
        "Vec<Skipped>",
        &wexel::encode_to_vec(&vec![Skipped::default(); 3]).unwrap(),
    );
    both::<LinkedList<Box<[(); 4]>>>(
        "LinkedList<Box<[(); 4]>>",
        &wexel::encode_to_vec(&LinkedList::from([Box::new([(); 4])])).unwrap(),
    );
    both::<Vec<(Skipped, u8)>>(
        "Vec<(Skipped, u8)>",
        &wexel::encode_to_vec(&vec![(Skipped::default(), 1u8); 3]).unwrap(),
    );

    // As many as zero-sized elements may be; one more is an early end.
    let most = wexel::encode_to_vec(&vec![Box::new(()); wexel::de::MAX_ZERO_SIZED_LEN]).unwrap();
    let (decoded, _) = wexel::decode_from_slice::<Vec<Box<()>>>(&most).unwrap();
    assert_eq!(decoded.len(), wexel::de::MAX_ZERO_SIZED_LEN);
    let more = len((wexel::de::MAX_ZERO_SIZED_LEN + 1) as u64);
    assert_eq!(
        wexel::decode_from_slice::<Vec<Box<()>>>(&more).unwrap_err(),
        DecodeError::UnexpectedEnd {
            additional: wexel::de::MAX_ZERO_SIZED_LEN + 1
        }
    );
    // Elements that do take input still find the end: past the bytes left,
    // each element after the one cut counts one byte missing.
    let cut = [&len(10)[..], &[1, 0xfa, 2, 0]].concat();
    assert_eq!(
        wexel::decode_from_slice::<Vec<u32>>(&cut).unwrap_err(),
        DecodeError::UnexpectedEnd { additional: 2 + 8 }
    );
}
