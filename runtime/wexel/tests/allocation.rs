//! Decoding allocates only what the input backs: length prefixes far past the
//! input are refused before anything is reserved, and the memory held at any
//! time while decoding stays proportional to the input's length. Hostile
//! inputs meet the limits: each gives its error while the memory held stays
//! within a small multiple of the input or of the limit, and deep nesting
//! stops before a 2 MiB stack overflows.

use std::alloc::{GlobalAlloc, Layout, System};
use std::cell::Cell;
use std::collections::{BTreeMap, HashMap, LinkedList, VecDeque};
use std::rc::Rc;
use std::sync::Arc;

use serde::{Deserialize, Serialize};
use wexel::error::DecodeError;
use wexel::serde::Compat;
use wexel::{Decode, Limits};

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
        account(new_size as isize - layout.size() as isize);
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
    [&u64::MAX.to_le_bytes()[..], tail].concat()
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
    let expected = DecodeError::UnexpectedEnd { additional: usize::try_from(u64::MAX - 3).unwrap_or(usize::MAX) };
    let cases: Vec<(&str, (DecodeError, usize))> = vec![
        ("Vec<u64>", peak_of(|| wexel::decode_from_slice::<Vec<u64>>(&input).unwrap_err())),
        ("Vec<String>", peak_of(|| wexel::decode_from_slice::<Vec<String>>(&input).unwrap_err())),
        ("String", peak_of(|| wexel::decode_from_slice::<String>(&input).unwrap_err())),
        ("Vec<&str>", peak_of(|| wexel::borrow_decode_from_slice::<Vec<&str>>(&input).unwrap_err())),
        ("serde Vec<u64>", peak_of(|| wexel::decode_from_slice::<Compat<Vec<u64>>>(&input).unwrap_err())),
        ("serde String", peak_of(|| wexel::decode_from_slice::<Compat<String>>(&input).unwrap_err())),
        ("serde bytes", peak_of(|| wexel::decode_from_slice::<Compat<serde_bytes_like::Buf>>(&input).unwrap_err())),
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
        let announce = |len: usize| [&(len as u64).to_le_bytes()[..], &filler].concat();
        inputs.push(announce(n));
        inputs.push(announce(n / 2));
        // Nested: an outer count whose first element announces the rest.
        inputs.push([&(n as u64).to_le_bytes()[..], &announce(n)].concat());
        // As many elements as zero-sized ones may be: serde sequences, whose
        // element size is unknown here, accept it and must still reserve by
        // the bytes left.
        inputs.push(announce(wexel::de::MAX_ZERO_SIZED_LEN));
    }

    for input in &inputs {
        let limit = 64 * input.len() + 1024;
        let peaks = [
            ("Vec<u64>", peak_of(|| wexel::decode_from_slice::<Vec<u64>>(input).is_ok()).1),
            ("Vec<String>", peak_of(|| wexel::decode_from_slice::<Vec<String>>(input).is_ok()).1),
            ("Vec<Vec<u32>>", peak_of(|| wexel::decode_from_slice::<Vec<Vec<u32>>>(input).is_ok()).1),
            ("[String; 64]", peak_of(|| wexel::decode_from_slice::<[String; 64]>(input).is_ok()).1),
            ("Vec<Option<Vec<u8>>>", peak_of(|| wexel::decode_from_slice::<Vec<Option<Vec<u8>>>>(input).is_ok()).1),
            ("serde Vec<String>", peak_of(|| wexel::decode_from_slice::<Compat<Vec<String>>>(input).is_ok()).1),
            ("serde Doc", peak_of(|| wexel::decode_from_slice::<Compat<Doc>>(input).is_ok()).1),
        ];
        for (what, peak) in peaks {
            assert!(peak <= limit, "{what} held {peak} bytes for a {}-byte input", input.len());
        }
    }

    // The tracking sees real allocations: a decoded String holds its bytes.
    let text = wexel::encode_to_vec("x".repeat(1000).as_str()).unwrap();
    let (decoded, peak) = peak_of(|| wexel::decode_from_slice::<String>(&text).unwrap());
    assert_eq!(decoded.0.len(), 1000);
    assert!(peak >= 1000, "peak {peak}");
}

/// A large element that takes as many bytes of input as of memory.
#[derive(wexel::Encode, wexel::Decode, Debug)]
struct Block {
    #[allow(dead_code)]
    data: [u8; 4096],
}

/// The same size in serde's terms (serde's arrays stop at 32 elements).
#[derive(Serialize, Deserialize, Debug)]
struct SerdeBlock {
    #[allow(dead_code)]
    data: [[u64; 32]; 16],
}

/// A length prefix of `len`, then `filler` bytes of `byte`.
fn prefix_then(len: usize, filler: usize, byte: u8) -> Vec<u8> {
    let mut input = (len as u64).to_le_bytes().to_vec();
    input.resize(8 + filler, byte);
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
    assert!(matches!(error, DecodeError::MemoryLimitExceeded { limit, .. } if limit == default_limit), "{error:?}");
    assert!(peak < 4096, "held {peak} bytes before refusing");

    // With the memory limit lifted, the reservation is still bounded by the
    // bytes left: the Blocks decode until the input ends.
    let input = prefix_then(MIB - 8, MIB - 8, 1);
    let unlimited = Limits::new().with_max_memory(usize::MAX);
    let (error, peak) = peak_of(|| wexel::decode_from_slice_with_limits::<Vec<Block>, _>(&input, (), unlimited).unwrap_err());
    assert!(matches!(error, DecodeError::UnexpectedEnd { .. }), "{error:?}");
    assert!(peak <= 3 * input.len(), "held {peak} bytes for a {}-byte input", input.len());

    // A reader does not know its length; the memory limit refuses the prefix.
    let (error, peak) = peak_of(|| wexel::decode_from_std_read::<Vec<Block>, _>(&mut &input[..]).unwrap_err());
    let reader_limit = Limits::DEFAULT_READER_MAX_MEMORY;
    assert!(matches!(error, DecodeError::MemoryLimitExceeded { limit, .. } if limit == reader_limit), "{error:?}");
    assert!(peak < 4096, "held {peak} bytes before refusing");
}

#[test]
fn a_reader_grows_a_string_as_its_bytes_arrive() {
    // A length within the reader's memory limit, but only ten bytes follow.
    let input = prefix_then(60 * MIB, 10, b'a');
    let (error, peak) = peak_of(|| wexel::decode_from_std_read::<String, _>(&mut &input[..]).unwrap_err());
    assert_eq!(error, DecodeError::UnexpectedEnd { additional: 60 * MIB - 10 });
    assert!(peak <= 2 * wexel::de::MAX_RESERVE, "held {peak} bytes for a {}-byte input", input.len());

    // The same through serde's byte buffers.
    let (error, peak) = peak_of(|| wexel::decode_from_std_read::<Compat<serde_bytes_like::Buf>, _>(&mut &input[..]).unwrap_err());
    assert_eq!(error, DecodeError::UnexpectedEnd { additional: 60 * MIB - 10 });
    assert!(peak <= 2 * wexel::de::MAX_RESERVE, "held {peak} bytes for a {}-byte input", input.len());
}

/// Decodes `input` as `T`, expecting the memory limit of a slice of its
/// length, and checks that the memory held stayed within twice the limit
/// (collections grow by doubling past what they claimed).
fn assert_memory_limit<T: Decode<()> + std::fmt::Debug>(what: &str, input: &[u8]) {
    let limit = Limits::new().max_memory_for_slice(input.len());
    let (result, peak) = peak_of(|| wexel::decode_from_slice::<T>(input).map(|_| ()));
    match result {
        Err(DecodeError::MemoryLimitExceeded { needed, limit: reported }) => {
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

    // Elements that take no input but memory: each inner Vec announces as
    // many pointers to () as bytes are left, which grows with the square of
    // the input.
    let mut nested = (4095u64).to_le_bytes().to_vec();
    for _ in 0..4095 {
        nested.extend_from_slice(&(32_000u64).to_le_bytes());
    }
    assert_memory_limit::<Vec<Vec<Box<()>>>>("Vec<Vec<Box<()>>>", &nested);

    // Zero-sized elements count one byte each, so their number is bounded too.
    let mut units = (1000u64).to_le_bytes().to_vec();
    for _ in 0..1000 {
        units.extend_from_slice(&(wexel::de::MAX_ZERO_SIZED_LEN as u64).to_le_bytes());
    }
    assert_memory_limit::<Vec<Vec<()>>>("Vec<Vec<()>>", &units);

    // The serde path: sequences of unknown element type may announce a
    // million elements whatever the input; each counts its size.
    let mut serde_nested = (127u64).to_le_bytes().to_vec();
    for _ in 0..127 {
        serde_nested.extend_from_slice(&(wexel::de::MAX_ZERO_SIZED_LEN as u64).to_le_bytes());
    }
    assert_memory_limit::<Compat<Vec<Vec<(Box<()>, Box<()>, Box<()>)>>>>("serde Vec<Vec<(Box<()>, ..)>>", &serde_nested);
    assert_memory_limit::<Compat<Vec<Vec<()>>>>("serde Vec<Vec<()>>", &serde_nested);
    // serde's Box allocates unseen, but the Option inside counts its size.
    assert_memory_limit::<Compat<Vec<Box<Option<SerdeBlock>>>>>("serde Vec<Box<Option<Block>>>", &prefix_then(MIB - 8, MIB - 8, 0));

    // The standard library's collections and pointers count the same way: a
    // list's nodes count their links, a shared pointer what it allocates.
    assert_memory_limit::<LinkedList<LinkedList<()>>>("LinkedList<LinkedList<()>>", &units);
    assert_memory_limit::<Vec<Rc<Option<Block>>>>("Vec<Rc<Option<Block>>>", &prefix_then(MIB - 8, MIB - 8, 0));
    assert_memory_limit::<VecDeque<Arc<Option<Block>>>>("VecDeque<Arc<Option<Block>>>", &prefix_then(MIB - 8, MIB - 8, 0));
    assert_memory_limit::<HashMap<u32, Option<Block>>>("HashMap<u32, Option<Block>>", &prefix_then(MIB - 8, MIB - 8, 0));
    assert_memory_limit::<BTreeMap<u32, Option<Block>>>("BTreeMap<u32, Option<Block>>", &prefix_then(MIB - 8, MIB - 8, 0));

    // A limit set by the caller is the one enforced. The hundred strings
    // hold 2700 bytes; the vector of them grows from what the input allows
    // to reserve, and the buffers it outgrows count while they live.
    let input = wexel::encode_to_vec(&vec![String::from("abc"); 100]).unwrap();
    let limits = Limits::new().with_max_memory(1000);
    assert!(matches!(
        wexel::decode_from_slice_with_limits::<Vec<String>, _>(&input, (), limits),
        Err(DecodeError::MemoryLimitExceeded { limit: 1000, .. })
    ));
    assert!(wexel::decode_from_slice_with_limits::<Vec<String>, _>(&input, (), Limits::new().with_max_memory(5000)).is_ok());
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

/// `levels` negations of a literal.
fn negations(levels: usize) -> Vec<u8> {
    let mut input = 1u32.to_le_bytes().repeat(levels);
    input.extend_from_slice(&0u32.to_le_bytes());
    input.extend_from_slice(&7i64.to_le_bytes());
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
    let mut input = [&1u64.to_le_bytes()[..], &[7]].concat().repeat(levels);
    input.extend_from_slice(&0u64.to_le_bytes());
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
    let mut input = 1u64.to_le_bytes().repeat(levels);
    input.extend_from_slice(&0u64.to_le_bytes());
    input
}

/// Runs `work` on a thread with a 2 MiB stack, as a debug build's threads have.
fn on_small_stack<R: Send + 'static>(work: impl FnOnce() -> R + Send + 'static) -> R {
    std::thread::Builder::new().stack_size(2 * MIB).spawn(work).unwrap().join().expect("the decoding thread failed")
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
        assert_eq!(wexel::decode_from_slice::<Tree>(&tree(200_000)).unwrap_err(), depth_error);

        // Right at the limit, decoding still fits the stack.
        assert_eq!(wexel::decode_from_slice::<Node>(&chain(max)).unwrap().1, 2 * max + 2);
        assert_eq!(wexel::decode_from_slice::<Node>(&chain(max + 1)).unwrap_err(), depth_error);
        assert!(wexel::decode_from_slice::<Tree>(&tree(max - 1)).is_ok());
        assert_eq!(wexel::decode_from_slice::<Tree>(&tree(max)).unwrap_err(), depth_error);
        assert!(wexel::decode_from_slice::<Expr>(&negations(max)).is_ok());
        assert_eq!(wexel::decode_from_slice::<Expr>(&negations(max + 1)).unwrap_err(), depth_error);
        assert_eq!(wexel::decode_from_slice::<Expr>(&negations(200_000)).unwrap_err(), depth_error);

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
        assert_eq!(wexel::decode_from_slice::<Compat<Tree>>(&tree(200_000)).unwrap_err(), depth_error);
        assert!(wexel::decode_from_slice::<Compat<Tree>>(&tree(max / 2 - 1)).is_ok());
        assert_eq!(wexel::decode_from_slice::<Compat<Expr>>(&negations(200_000)).unwrap_err(), depth_error);
        assert!(wexel::decode_from_slice::<Compat<Expr>>(&negations(max - 1)).is_ok());

        // Depth counts nesting, not siblings: a level ends with its value.
        let wide = wexel::encode_to_vec(&vec![vec![vec![1u8]; 3]; 1000]).unwrap();
        let three = Limits::new().with_max_depth(3);
        assert!(wexel::decode_from_slice_with_limits::<Vec<Vec<Vec<u8>>>, _>(&wide, (), three).is_ok());
        assert!(wexel::decode_from_slice_with_limits::<Compat<Vec<Vec<Vec<u8>>>>, _>(&wide, (), three).is_ok());
        let boxes = wexel::encode_to_vec(&vec![Box::new(Some(Box::new(1u8))); 1000]).unwrap();
        let (decoded, _) = wexel::decode_from_slice_with_limits::<Vec<Box<Option<Box<u8>>>>, _>(&boxes, (), three).unwrap();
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
