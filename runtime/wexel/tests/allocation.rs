//! Decoding allocates only what the input backs: length prefixes far past the
//! input are refused before anything is reserved, and the memory held at any
//! time while decoding stays proportional to the input's length.

use std::alloc::{GlobalAlloc, Layout, System};
use std::cell::Cell;

use serde::{Deserialize, Serialize};
use wexel::error::DecodeError;
use wexel::serde::Compat;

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
