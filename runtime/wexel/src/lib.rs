//! `wexel`: a compact binary serialization runtime.
//!
//! Types implement [`Encode`] to be written and [`Decode`] or [`BorrowDecode`]
//! to be read back; the derives of the same names (the `derive` feature, on by
//! default) write these impls for structs and enums. [`encode_to_vec`],
//! [`decode_from_slice`] and [`borrow_decode_from_slice`] run them.
//!
//! ```
//! let bytes = wexel::encode_to_vec(&(7u16, "hi", Some(true))).unwrap();
//! assert_eq!(bytes, [7, 2, b'h', b'i', 1, 1]);
//!
//! let (value, read): ((u16, &str, Option<bool>), usize) = wexel::borrow_decode_from_slice(&bytes).unwrap();
//! assert_eq!(value, (7, "hi", Some(true)));
//! assert_eq!(read, bytes.len());
//! ```
//!
//! # Binary format
//!
//! A value is the concatenation of its parts, with no header, padding, field
//! names or type tags; the reader must know the type, and the configuration
//! the bytes were written in (see [`config`]): nothing in the bytes names
//! it. The default configuration, [`config::Standard`], writes integers in a
//! variable-length form; [`config::FixedWidth`] writes each at the width of
//! its type, the bytes of wexel 0.1. Either may be big-endian
//! ([`config::BigEndian`]); little-endian is the default.
//!
//! Integers, lengths and enum tags:
//!
//! | | `Standard` (default) | `FixedWidth` |
//! |---|---|---|
//! | `u8`, `i8`, `bool`, `Option` tag | one byte | one byte |
//! | `u16`, `u32`, `u64`, `u128` | a variable-length integer (below) | 2, 4, 8 or 16 bytes |
//! | `i16` … `i128` | zigzag-mapped (0, −1, 1, −2, … as 0, 1, 2, 3, …), then as the unsigned type | two's complement in 2, 4, 8 or 16 bytes |
//! | `usize`, `isize` | as `u64`, `i64` | as `u64`, `i64` (8 bytes) |
//! | `f32`, `f64` | the IEEE 754 bits in 4 or 8 bytes | the same |
//! | `char` | as `u32` | as `u32` |
//! | a length prefix (strings, sequences, collections) | as `u64` | as `u64` |
//! | an enum's variant index | as `u32` | as `u32` |
//!
//! A `usize` or `isize` that does not fit the target's width fails to decode
//! with [`DecodeError::IntegerOutOfRange`]. A variable-length integer is:
//!
//! | first byte | then | value |
//! |---|---|---|
//! | `0x00..=0xEF` | nothing | the byte itself: 0 to 239 |
//! | `0xF0..=0xF7` | one byte `b` | 240 + (the first byte's low 3 bits × 256 + `b`): 240 to 2287 |
//! | `0xF8..=0xFE` | 2 to 8 bytes (the first byte − 0xF6) | the value, in the configured byte order |
//! | `0xFF` | 16 bytes | the value (of a `u128` or `i128`, 2^64 and up) |
//!
//! Each value has one form, the shortest that holds it: a payload of `n`
//! bytes only for a value that needs all `n` of them (a 2-byte payload for
//! 2288 and up). Any longer form fails to decode with
//! [`DecodeError::NonCanonicalInteger`], and a form wider than the type read,
//! or a value past its range, with [`DecodeError::IntegerOutOfRange`]. A
//! `u32` takes 1 to 5 bytes, a `u64` 1 to 9, a `u128` 1 to 17. Decoding
//! takes one comparison for a value below 240 and reads a payload whole.
//!
//! Some values in both configurations (little-endian):
//!
//! | value | `Standard` | `FixedWidth` |
//! |---|---|---|
//! | `7u32` | `07` | `07 00 00 00` |
//! | `300u16` | `f0 3c` | `2c 01` |
//! | `-2i32` | `03` | `fe ff ff ff` |
//! | `70_000u64` | `f9 70 11 01` | `70 11 01 00 00 00 00 00` |
//! | `u64::MAX` | `fe ff ff ff ff ff ff ff ff` | `ff ff ff ff ff ff ff ff` |
//! | `"hi"` | `02 68 69` | `02 00 00 00 00 00 00 00 68 69` |
//! | `vec![1u16, 300]` | `02 01 f0 3c` | `02 00 00 00 00 00 00 00 01 00 2c 01` |
//! | `Some('é')` | `01 e9` | `01 e9 00 00 00` |
//! | `Err::<u8, u8>(3)` | `01 03` | `01 00 00 00 03` |
//! | `1.5f32` | `00 00 c0 3f` | `00 00 c0 3f` |
//!
//! ```
//! use wexel::config::FixedWidth;
//!
//! fn both<T: wexel::Encode>(value: T, standard: &[u8], fixed: &[u8]) {
//!     assert_eq!(wexel::encode_to_vec(&value).unwrap(), standard);
//!     assert_eq!(wexel::encode_to_vec_with_config(&value, FixedWidth).unwrap(), fixed);
//! }
//! both(7u32, &[0x07], &[0x07, 0, 0, 0]);
//! both(300u16, &[0xf0, 0x3c], &[0x2c, 0x01]);
//! both(-2i32, &[0x03], &[0xfe, 0xff, 0xff, 0xff]);
//! both(70_000u64, &[0xf9, 0x70, 0x11, 0x01], &[0x70, 0x11, 0x01, 0, 0, 0, 0, 0]);
//! both(u64::MAX, &[0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff], &[0xff; 8]);
//! both("hi", &[0x02, b'h', b'i'], &[0x02, 0, 0, 0, 0, 0, 0, 0, b'h', b'i']);
//! both(vec![1u16, 300], &[0x02, 0x01, 0xf0, 0x3c], &[0x02, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x2c, 0x01]);
//! both(Some('é'), &[0x01, 0xe9], &[0x01, 0xe9, 0, 0, 0]);
//! both(Err::<u8, u8>(3), &[0x01, 0x03], &[0x01, 0, 0, 0, 0x03]);
//! both(1.5f32, &[0, 0, 0xc0, 0x3f], &[0, 0, 0xc0, 0x3f]);
//! ```
//!
//! Every other type is made of these:
//!
//! | Type | Bytes |
//! |---|---|
//! | integers, `f32`, `f64` | as above (NaN payloads kept) |
//! | `bool` | one byte, 0 or 1; any other byte is [`DecodeError::InvalidBool`] |
//! | `char` | the Unicode scalar value as `u32`; a surrogate or a value above `0x10FFFF` is [`DecodeError::InvalidChar`] |
//! | `()`, `PhantomData<T>` | nothing |
//! | `str`, `String`, `&str` | the byte count as `u64`, then the UTF-8 bytes; bytes that are not UTF-8 are [`DecodeError::InvalidUtf8`] |
//! | `[T]`, `Vec<T>`, `&[u8]` | the element count as `u64`, then the elements |
//! | `VecDeque<T>`, `LinkedList<T>` | as `Vec<T>`: the element count as `u64`, then the elements in order |
//! | `BinaryHeap<T>` | as `Vec<T>`, the elements in the heap's own order (its iteration order); any order decodes |
//! | `BTreeSet<T>`, `HashSet<T, S>` (any `S: BuildHasher + Default`) | as `Vec<T>`, the elements in iteration order; an element twice is [`DecodeError::DuplicateKey`], and a `BTreeSet`'s must ascend ([`DecodeError::UnorderedKeys`]) |
//! | `BTreeMap<K, V>`, `HashMap<K, V, S>` | as `Vec<(K, V)>`: the entry count as `u64`, then each key and its value, in iteration order; keys as for the sets |
//! | `[T; N]` | the `N` elements, without a count |
//! | tuples (up to 16 elements) | the elements in order |
//! | `Option<T>` | one tag byte: 0 for `None`, 1 then the value for `Some`; any other tag is [`DecodeError::InvalidOptionTag`] |
//! | `Result<T, E>` | as the derived `enum Result { Ok(T), Err(E) }`: `0u32` then the `T`, or `1u32` then the `E` |
//! | `Box<T>`, `Rc<T>`, `Arc<T>`, `&T`, `&mut T` | as `T`; so `Box<str>`, `Rc<str>`, `Arc<str>` as `str` and `Box<[T]>`, `Rc<[T]>`, `Arc<[T]>` as `[T]` |
//! | `Cow<'_, B>` | as `B`; `Decode` gives `Cow::Owned`, `BorrowDecode` borrows a `Cow<str>` or `Cow<[u8]>` from the input (see [`de::BorrowDecodeCow`]) |
//! | `Cell<T>`, `RefCell<T>`, `Wrapping<T>`, `Saturating<T>`, `Reverse<T>` | as `T`; a `RefCell` that is mutably borrowed fails to encode with [`EncodeError::RefCellBorrowed`] |
//! | `NonZero<T>` (`NonZeroU8` … `NonZeroI128`, `NonZeroUsize`, `NonZeroIsize`) | as `T`; a zero is [`DecodeError::UnexpectedZero`] |
//! | `Duration` | the whole seconds as `u64`, then the nanoseconds below a second as `u32`; 1,000,000,000 or more is [`DecodeError::InvalidNanos`] |
//! | `SystemTime` | the `Duration` since `UNIX_EPOCH`; a time before it fails to encode with [`EncodeError::TimeBeforeEpoch`], one past what the platform holds fails to decode with [`DecodeError::TimeOutOfRange`] |
//! | `Ipv4Addr`, `Ipv6Addr` | the 4 or 16 octets in network order, as `[u8; 4]`, `[u8; 16]` |
//! | `SocketAddrV4` | the `Ipv4Addr`, then the port as `u16` |
//! | `SocketAddrV6` | the `Ipv6Addr`, then the port as `u16`, the flow information as `u32` and the scope id as `u32` |
//! | `IpAddr`, `SocketAddr` | as the derived `enum { V4(…), V6(…) }`: `0u32` then the V4 address, or `1u32` then the V6 one |
//! | `Range<T>`, `RangeInclusive<T>` | the start, then the end (an exhausted `RangeInclusive` decodes as not exhausted) |
//! | `RangeFrom<T>`; `RangeTo<T>`, `RangeToInclusive<T>`; `RangeFull` | the start; the end; nothing |
//! | `Bound<T>` | as the derived `enum Bound { Included(T), Excluded(T), Unbounded }` |
//! | `PathBuf`, `Path`, `&Path`, `OsString`, `OsStr`, `&OsStr` | as `str`: the UTF-8 text, on every platform; one that is not UTF-8 fails to encode with [`EncodeError::NotUtf8`], bytes that are not UTF-8 fail to decode with [`DecodeError::InvalidUtf8`] |
//! | `CString`, `CStr` | as `[u8]`: the byte count, then the bytes without the terminating NUL; a NUL among them is [`DecodeError::InteriorNul`] |
//! | `AtomicBool`, `AtomicU8` … `AtomicU64`, `AtomicI8` … `AtomicI64`, `AtomicUsize`, `AtomicIsize` | as the value they hold (loaded with `Relaxed` ordering) |
//! | `Mutex<T>`, `RwLock<T>` | as `T`, read under the lock; a lock poisoned by a panic fails to encode with [`EncodeError::LockPoisoned`] |
//! | derived struct | the fields in declaration order; a `#[wexel(skip)]` field takes no bytes (it decodes as its default), a field with `with` or `encode_with` the bytes its functions write |
//! | derived enum | the variant's index as `u32`, then the variant's fields as a struct's; the index is the variant's position in the declaration (0, 1, …), or the `N` of its `#[wexel(index = N)]`; explicit discriminants do not change it |
//! | derived type with `#[wexel(from = "T")]` or `try_from`, and `into = "T"` | as `T`; a `TryFrom` that fails is [`DecodeError::Conversion`] |
//!
//! Here "as `u64`" and "as `u32`" mean those integers in the configuration's
//! form: one byte for a length or tag below 240 by default, 8 or 4 bytes in
//! `FixedWidth`.
#![cfg_attr(
    feature = "serde",
    doc = "| [`serde::Compat`], [`serde::BorrowCompat`] | the serde data model, in the bytes of the matching types above (see [`serde`]) |"
)]
#![cfg_attr(
    not(feature = "serde"),
    doc = "| `serde::Compat`, `serde::BorrowCompat` (the `serde` feature) | the serde data model, in the bytes of the matching types above |"
)]
//!
//! The encoding is canonical: each value has exactly one encoding, and any
//! bytes that decode re-encode to the same bytes. The exceptions are the
//! collections whose iteration order is not set by their elements: a
//! `HashMap` or `HashSet` writes the order of its hasher, and a `BinaryHeap`
//! the order its history left; they read elements in any order, and the value
//! decoded re-encodes to the same elements, maybe in another order.
//!
//! # Choosing a configuration
//!
//! - [`config::Standard`] (the default) for the smallest bytes: lengths,
//!   enum tags, counts, ids and most other integers in real messages are
//!   small and take one or two bytes, so messages come out a fifth smaller
//!   than MessagePack's and 40–55% smaller than `FixedWidth`'s. Encoding and
//!   decoding cost a comparison per integer, a little more for large ones.
//! - [`config::FixedWidth`] where integers are large and spread out (hashes,
//!   random ids, counters near their maximum), which take a byte more as
//!   variable-length integers; where a field must sit at an offset that
//!   depends only on the types before it (records patched in place, fixed-size
//!   slots); for the fastest encoding of integer-heavy data; and to read or
//!   write the bytes of wexel 0.1.
//! - [`config::BigEndian`] around either, where a protocol or a file format
//!   expects network byte order; it costs a byte swap per number.
//!
//! The configuration is not written in the bytes: what reads them must use
//! the configuration that wrote them, as it must know their type.
//!
//! # Untrusted input
//!
//! Decoding never panics on bad input; each fault has its own [`DecodeError`]:
//! input that ends early is [`DecodeError::UnexpectedEnd`] wherever it ends
//! (inside a number, a length prefix, a string or a sequence), and so on as
//! listed above.
//!
//! Nor can input exhaust memory or stack. The decoders enforce [`Limits`]:
//!
//! - A length prefix is checked against the bytes left before anything is
//!   reserved: a string or byte string may announce at most as many bytes as
//!   remain, a sequence of elements that take input at most as many elements
//!   as bytes remain, since each takes at least one; more means the input
//!   ended early ([`DecodeError::UnexpectedEnd`]). Elements that take no
//!   input (zero-sized ones, and a `Box<()>`, an `Rc<()>` or a struct whose
//!   fields are all skipped) are bounded by [`de::MAX_ZERO_SIZED_LEN`] per
//!   prefix instead ([`DecodeError::ZeroSizedLengthExceedsLimit`] for
//!   zero-sized ones) and by the memory limit, so their valid encodings
//!   decode from a slice as from a reader.
//! - Capacity reserved ahead of the elements is bounded in bytes: at most the
//!   bytes left in the input and at most [`de::MAX_RESERVE`]; a collection
//!   grows past that only as its elements decode.
//! - Every allocation of a decode is counted, before it is made, against a
//!   memory limit ([`DecodeError::MemoryLimitExceeded`]): the elements of
//!   collections, boxes, the reference counts of `Rc` and `Arc`, hash tables
//!   and tree nodes, and the buffers a growing collection outgrows while
//!   they live, so the memory held at any moment stays within the limit. For
//!   a slice the default limit is a small multiple of the slice's length
//!   plus a fixed allowance, so valid input that would decode into far more
//!   memory than it occupies (say, a long sequence of `None`s of a large
//!   type) is refused while large files still decode.
//! - The stack that nested collections and pointers use is measured (the
//!   address of a local variable where each starts, against that of the
//!   outermost one) and bounded by [`Limits::DEFAULT_MAX_STACK`] by default
//!   ([`DecodeError::StackLimitExceeded`]): that holds whatever the size of
//!   a recursive type's frames, in debug and release builds, on a thread of
//!   2 MiB; a smaller stack takes a smaller limit. They also nest at most
//!   [`Limits::DEFAULT_MAX_DEPTH`] levels deep
//!   ([`DecodeError::DepthLimitExceeded`]).
//!
//! [`decode_from_slice_with_limits`] and its siblings take other limits.
//! Limits are counted by the [`de::Decoder`], so derived impls need nothing
//! for them, and the serde path obeys them too.
//!
//! # Readers and writers
//!
//! [`encode_to_vec`] makes a new vector; [`encode_into_vec`] appends to one
//! the caller keeps, so that a buffer serves many values;
//! [`encode_into_slice`] writes into a byte slice, and [`encoded_size`] tells
//! the length a value takes without writing it (for a length-prefixed frame,
//! or to size a buffer). Each has a `_with_config` twin, as do the decoding
//! functions. With the `std` feature (on
//! by default), `encode_into_std_write` and `decode_from_std_read` write to a
//! `std::io::Write` and read from a `std::io::Read`; a reader gets a fixed
//! default memory limit, [`Limits::DEFAULT_READER_MAX_MEMORY`], since its
//! length is not known. A stream of values written one after the other is
//! read with the iterator of `io::ReaderDecoder::values`, which ends where
//! the stream ends between two values and gives
//! [`DecodeError::UnexpectedEnd`] for one cut inside a value; each value
//! gets the whole memory limit.
//!
//! # Features
//!
//! - `std` (default): readers and writers (the `io` module,
//!   `encode_into_std_write`, `decode_from_std_read`) and the impls of
//!   `HashMap`, `HashSet`, `SystemTime`, the paths and OS strings, `Mutex`
//!   and `RwLock`. Without it the crate is
//!   `#![no_std]`; every other type, the network addresses included, comes
//!   from `core` and `alloc`.
//! - `alloc` (implied by `std` and `serde`): the crate always links `alloc`
//!   for `String`, `Vec`, the boxes, collections and shared pointers, so
//!   `default-features = false` builds the same `no_std` crate; the feature
//!   lets a dependent say so, and passes it on to serde.
//! - `derive` (default): the `Encode`, `Decode` and `BorrowDecode` derives.
//! - `serde` (off by default): the `serde` module's wrappers, which
//!   `#[wexel(with_serde)]` fields use; works without `std`. Without it such
//!   a field fails to compile with an error that names the feature.
//!
//! ```toml
//! [dependencies]
//! wexel = "0.2"                                         # std and the derives
//! wexel = { version = "0.2", features = ["serde"] }     # and `with_serde` fields
//! wexel = { version = "0.2", default-features = false, features = ["alloc", "derive"] }   # no_std
//! ```
//!
//! # Context
//!
//! Decoding carries a context value of the caller's choosing, reachable from
//! any impl through [`de::Decoder::context`]. [`decode_from_slice`] uses `()`;
//! [`decode_from_slice_with_context`] takes any value. Impls that do not need
//! a context are written for every context type.

#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

// The runtime always needs an allocator, with or without the `alloc` feature.
extern crate alloc;
#[cfg(feature = "std")]
extern crate std;

pub mod config;
pub mod de;
pub mod enc;
pub mod error;
mod first_guess;
mod impls;
mod int;
#[cfg(feature = "std")]
pub mod io;
mod limits;
#[cfg(feature = "serde")]
pub mod serde;
mod std_types;
// Without the feature, a `with_serde` field's code still finds the wrappers'
// names, and the compiler says which feature they need.
#[cfg(not(feature = "serde"))]
#[doc(hidden)]
#[path = "serde_disabled.rs"]
pub mod serde;

pub use de::{BorrowDecode, Decode};
pub use enc::Encode;
pub use limits::Limits;

#[cfg(feature = "derive")]
pub use wexel_derive::{BorrowDecode, Decode, Encode};

use alloc::vec::Vec;

use config::{ConfigType, DefaultConfig};
use de::SliceDecoder;
use enc::{SizeEncoder, SliceEncoder, VecEncoder};
use error::{DecodeError, EncodeError};

/// Encodes `value` into a new `Vec<u8>`. The vector starts with room for
/// the size the last value of the same type took, rounded up to a power of
/// two (the first time, the value's size in memory; at least 128 bytes, at
/// most 64 KiB), so that a stream of similar messages allocates each vector
/// once; past it, the vector grows by doubling. A vector whose capacity is
/// more than four times its length (after a much larger value of the type)
/// is shrunk to fit. [`encoded_size`] tells the exact length, for a buffer
/// reused with [`encode_into_vec`] or [`encode_into_slice`].
///
/// ```
/// assert_eq!(wexel::encode_to_vec(&(1u8, 'a', 300u16)).unwrap(), [1, 0x61, 0xf0, 60]);
/// ```
pub fn encode_to_vec<T: Encode + ?Sized>(value: &T) -> Result<Vec<u8>, EncodeError> {
    encode_to_vec_with_config(value, DefaultConfig::default())
}

/// [`encode_to_vec`] in the configuration `C`.
///
/// ```
/// use wexel::config::FixedWidth;
///
/// assert_eq!(wexel::encode_to_vec_with_config(&(1u8, 'a'), FixedWidth).unwrap(), [1, 0x61, 0, 0, 0]);
/// ```
pub fn encode_to_vec_with_config<T: Encode + ?Sized, C: ConfigType>(
    value: &T,
    config: C,
) -> Result<Vec<u8>, EncodeError> {
    let slot = first_guess::Slot::of::<T, C>();
    let first = core::mem::size_of_val(value);
    let mut encoder = VecEncoder::with_config(slot.start(first), config);
    value.encode(&mut encoder)?;
    let mut bytes = encoder.into_bytes();
    slot.settle(first, &mut bytes);
    Ok(bytes)
}

/// Encodes `value` at the end of `output` and returns the number of bytes
/// appended: for reusing one buffer for many values. On an error the bytes
/// written so far stay appended.
///
/// ```
/// let mut buffer = Vec::new();
/// for n in [5u32, 500] {
///     buffer.clear();
///     let appended = wexel::encode_into_vec(&n, &mut buffer).unwrap();
///     assert_eq!(appended, buffer.len());
/// }
/// assert_eq!(buffer, [0xf1, 4]);
/// ```
pub fn encode_into_vec<T: Encode + ?Sized>(value: &T, output: &mut Vec<u8>) -> Result<usize, EncodeError> {
    encode_into_vec_with_config(value, output, DefaultConfig::default())
}

/// [`encode_into_vec`] in the configuration `C`.
///
/// ```
/// use wexel::config::FixedWidth;
///
/// let mut buffer = vec![0xaa];
/// assert_eq!(wexel::encode_into_vec_with_config(&7u16, &mut buffer, FixedWidth).unwrap(), 2);
/// assert_eq!(buffer, [0xaa, 7, 0]);
/// ```
pub fn encode_into_vec_with_config<T: Encode + ?Sized, C: ConfigType>(
    value: &T,
    output: &mut Vec<u8>,
    config: C,
) -> Result<usize, EncodeError> {
    let start = output.len();
    let mut encoder = VecEncoder::with_config(core::mem::take(output), config);
    let result = value.encode(&mut encoder);
    *output = encoder.into_bytes();
    result.map(|()| output.len() - start)
}

/// The number of bytes `value` encodes to, counted without writing them:
/// for a length-prefixed frame, or to size a buffer for
/// [`encode_into_slice`].
///
/// ```
/// let message = (42u64, String::from("hello"), vec![1u16, 2, 3]);
/// let size = wexel::encoded_size(&message).unwrap();
/// assert_eq!(size, wexel::encode_to_vec(&message).unwrap().len());
/// assert_eq!(size, 11);
/// ```
pub fn encoded_size<T: Encode + ?Sized>(value: &T) -> Result<usize, EncodeError> {
    encoded_size_with_config(value, DefaultConfig::default())
}

/// [`encoded_size`] in the configuration `C`.
///
/// ```
/// use wexel::config::FixedWidth;
///
/// assert_eq!(wexel::encoded_size_with_config("hello", FixedWidth).unwrap(), 13);
/// ```
pub fn encoded_size_with_config<T: Encode + ?Sized, C: ConfigType>(value: &T, config: C) -> Result<usize, EncodeError> {
    let mut counter = SizeEncoder::with_config(config);
    value.encode(&mut counter)?;
    Ok(counter.size())
}

/// Encodes `value` into the start of `output` and returns the number of
/// bytes written. When `output` is too short, fails with
/// [`EncodeError::OutputTooShort`], which tells the length the encoding
/// takes; the bytes that fitted are written, the rest of `output` is left
/// alone.
///
/// ```
/// use wexel::error::EncodeError;
///
/// let mut buffer = [0u8; 16];
/// let written = wexel::encode_into_slice("hi", &mut buffer).unwrap();
/// assert_eq!(&buffer[..written], [2, b'h', b'i']);
///
/// assert_eq!(
///     wexel::encode_into_slice("far too long for it", &mut buffer).unwrap_err(),
///     EncodeError::OutputTooShort { needed: 20, capacity: 16 },
/// );
/// ```
pub fn encode_into_slice<T: Encode + ?Sized>(value: &T, output: &mut [u8]) -> Result<usize, EncodeError> {
    encode_into_slice_with_config(value, output, DefaultConfig::default())
}

/// [`encode_into_slice`] in the configuration `C`.
///
/// ```
/// use wexel::config::FixedWidth;
///
/// let mut buffer = [0u8; 16];
/// let written = wexel::encode_into_slice_with_config("hi", &mut buffer, FixedWidth).unwrap();
/// assert_eq!(&buffer[..written], [2, 0, 0, 0, 0, 0, 0, 0, b'h', b'i']);
/// ```
pub fn encode_into_slice_with_config<T: Encode + ?Sized, C: ConfigType>(
    value: &T,
    output: &mut [u8],
    config: C,
) -> Result<usize, EncodeError> {
    let mut encoder = SliceEncoder::with_config(output, config);
    value.encode(&mut encoder)?;
    encoder.finish()
}

/// Encodes `value` into `writer` and returns the number of bytes written. A
/// failing writer gives [`EncodeError::Io`]. The value is written in many
/// small writes, so an unbuffered writer is best wrapped in a
/// `std::io::BufWriter`.
///
/// ```
/// let mut output = Vec::new();
/// let written = wexel::encode_into_std_write(&[1u16, 300], &mut output).unwrap();
/// assert_eq!(written, 3);
/// assert_eq!(output, [1, 0xf0, 60]);
/// ```
#[cfg(feature = "std")]
pub fn encode_into_std_write<T: Encode + ?Sized, W: std::io::Write + ?Sized>(
    value: &T,
    writer: &mut W,
) -> Result<usize, EncodeError> {
    encode_into_std_write_with_config(value, writer, DefaultConfig::default())
}

/// [`encode_into_std_write`] in the configuration `C`.
///
/// ```
/// use wexel::config::FixedWidth;
///
/// let mut output = Vec::new();
/// assert_eq!(wexel::encode_into_std_write_with_config(&[1u16, 2], &mut output, FixedWidth).unwrap(), 4);
/// assert_eq!(output, [1, 0, 2, 0]);
/// ```
#[cfg(feature = "std")]
pub fn encode_into_std_write_with_config<T: Encode + ?Sized, W: std::io::Write + ?Sized, C: ConfigType>(
    value: &T,
    writer: &mut W,
    config: C,
) -> Result<usize, EncodeError> {
    let mut encoder = io::WriterEncoder::with_config(writer, config);
    value.encode(&mut encoder)?;
    Ok(encoder.bytes_written())
}

/// Decodes a `T` from the start of `bytes`, with the context `()`. Returns the
/// value and the number of bytes read; bytes after it are left alone.
///
/// ```
/// let (value, read) = wexel::decode_from_slice::<(u8, bool)>(&[7, 1, 99]).unwrap();
/// assert_eq!((value, read), ((7, true), 2));
/// ```
pub fn decode_from_slice<T: Decode<()>>(bytes: &[u8]) -> Result<(T, usize), DecodeError> {
    decode_from_slice_with_context(bytes, ())
}

/// Decodes a `T` from the start of `bytes`, with the given context value.
/// Returns the value and the number of bytes read.
///
/// ```
/// use wexel::de::Decoder;
/// use wexel::error::DecodeError;
///
/// /// A byte that decodes as an index into the context's names.
/// struct Name(String);
///
/// impl wexel::Decode<Vec<String>> for Name {
///     fn decode<D: Decoder<Context = Vec<String>>>(decoder: &mut D) -> Result<Self, DecodeError> {
///         let index = <u8 as wexel::Decode<_>>::decode(decoder)?;
///         let name = decoder.context().get(index as usize).cloned();
///         name.map(Name).ok_or(DecodeError::Custom(format!("no name {index}")))
///     }
/// }
///
/// let names = vec![String::from("zero"), String::from("one")];
/// let (name, _) = wexel::decode_from_slice_with_context::<Name, _>(&[1], names).unwrap();
/// assert_eq!(name.0, "one");
/// ```
pub fn decode_from_slice_with_context<T: Decode<Context>, Context>(
    bytes: &[u8],
    context: Context,
) -> Result<(T, usize), DecodeError> {
    decode_from_slice_with_limits(bytes, context, Limits::new())
}

/// Decodes a `T` from the start of `bytes`, with the given context value and
/// limits. Returns the value and the number of bytes read.
///
/// ```
/// use wexel::error::DecodeError;
/// use wexel::Limits;
///
/// let bytes = wexel::encode_to_vec(&vec![0u64; 1000]).unwrap();
/// let limits = Limits::new().with_max_memory(4096);
/// assert_eq!(
///     wexel::decode_from_slice_with_limits::<Vec<u64>, _>(&bytes, (), limits).unwrap_err(),
///     DecodeError::MemoryLimitExceeded { needed: 8000, limit: 4096 },
/// );
/// ```
pub fn decode_from_slice_with_limits<T: Decode<Context>, Context>(
    bytes: &[u8],
    context: Context,
    limits: Limits,
) -> Result<(T, usize), DecodeError> {
    decode_from_slice_with_config(bytes, context, limits, DefaultConfig::default())
}

/// Decodes a `T` from the start of `bytes` written in the configuration
/// `C`, with the given context value and limits. Returns the value and the
/// number of bytes read.
///
/// ```
/// use wexel::config::FixedWidth;
/// use wexel::Limits;
///
/// let bytes = [7, 0, 0, 0, 1];
/// let decoded = wexel::decode_from_slice_with_config::<(u32, bool), _, _>(&bytes, (), Limits::new(), FixedWidth);
/// assert_eq!(decoded.unwrap(), ((7, true), 5));
/// ```
pub fn decode_from_slice_with_config<T: Decode<Context>, Context, C: ConfigType>(
    bytes: &[u8],
    context: Context,
    limits: Limits,
    config: C,
) -> Result<(T, usize), DecodeError> {
    let mut decoder = SliceDecoder::with_config(bytes, context, limits, config);
    let value = T::decode(&mut decoder)?;
    Ok((value, decoder.position()))
}

/// Decodes a `T` that may borrow from `bytes`, with the context `()`. Returns
/// the value and the number of bytes read.
///
/// ```
/// let bytes = wexel::encode_to_vec(&["a", "bc"]).unwrap();
/// let (words, read): ([&str; 2], usize) = wexel::borrow_decode_from_slice(&bytes).unwrap();
/// assert_eq!((words, read), (["a", "bc"], bytes.len()));
/// ```
pub fn borrow_decode_from_slice<'de, T: BorrowDecode<'de, ()>>(bytes: &'de [u8]) -> Result<(T, usize), DecodeError> {
    borrow_decode_from_slice_with_context(bytes, ())
}

/// Decodes a `T` that may borrow from `bytes`, with the given context value.
/// Returns the value and the number of bytes read.
///
/// ```
/// let bytes = wexel::encode_to_vec("text").unwrap();
/// let (text, _) = wexel::borrow_decode_from_slice_with_context::<&str, _>(&bytes, 5u8).unwrap();
/// assert_eq!(text, "text");
/// ```
pub fn borrow_decode_from_slice_with_context<'de, T: BorrowDecode<'de, Context>, Context>(
    bytes: &'de [u8],
    context: Context,
) -> Result<(T, usize), DecodeError> {
    borrow_decode_from_slice_with_limits(bytes, context, Limits::new())
}

/// Decodes a `T` that may borrow from `bytes`, with the given context value
/// and limits. Returns the value and the number of bytes read.
///
/// ```
/// use wexel::error::DecodeError;
/// use wexel::Limits;
///
/// let bytes = wexel::encode_to_vec(&vec![vec!["deep"]]).unwrap();
/// let limits = Limits::new().with_max_depth(1);
/// assert_eq!(
///     wexel::borrow_decode_from_slice_with_limits::<Vec<Vec<&str>>, _>(&bytes, (), limits).unwrap_err(),
///     DecodeError::DepthLimitExceeded { limit: 1 },
/// );
/// ```
pub fn borrow_decode_from_slice_with_limits<'de, T: BorrowDecode<'de, Context>, Context>(
    bytes: &'de [u8],
    context: Context,
    limits: Limits,
) -> Result<(T, usize), DecodeError> {
    borrow_decode_from_slice_with_config(bytes, context, limits, DefaultConfig::default())
}

/// Decodes a `T` that may borrow from `bytes`, written in the configuration
/// `C`, with the given context value and limits. Returns the value and the
/// number of bytes read.
///
/// ```
/// use wexel::config::FixedWidth;
/// use wexel::Limits;
///
/// let bytes = wexel::encode_to_vec_with_config("text", FixedWidth).unwrap();
/// let decoded = wexel::borrow_decode_from_slice_with_config::<&str, _, _>(&bytes, (), Limits::new(), FixedWidth);
/// assert_eq!(decoded.unwrap(), ("text", 12));
/// ```
pub fn borrow_decode_from_slice_with_config<'de, T: BorrowDecode<'de, Context>, Context, C: ConfigType>(
    bytes: &'de [u8],
    context: Context,
    limits: Limits,
    config: C,
) -> Result<(T, usize), DecodeError> {
    let mut decoder = SliceDecoder::with_config(bytes, context, limits, config);
    let value = T::borrow_decode(&mut decoder)?;
    Ok((value, decoder.position()))
}

/// Decodes a `T` from `reader`, with the context `()`. Reads exactly the
/// bytes of the value; input that ends early is
/// [`DecodeError::UnexpectedEnd`], a failing reader [`DecodeError::Io`].
///
/// ```
/// let bytes = wexel::encode_to_vec(&(3u8, String::from("abc"))).unwrap();
/// let mut reader = &bytes[..];
/// let value: (u8, String) = wexel::decode_from_std_read(&mut reader).unwrap();
/// assert_eq!(value, (3, String::from("abc")));
/// assert!(reader.is_empty());
/// ```
#[cfg(feature = "std")]
pub fn decode_from_std_read<T: Decode<()>, R: std::io::Read + ?Sized>(reader: &mut R) -> Result<T, DecodeError> {
    decode_from_std_read_with_context(reader, ())
}

/// Decodes a `T` from `reader`, with the given context value.
///
/// ```
/// let mut reader = &[1u8][..];
/// let value: u16 = wexel::decode_from_std_read_with_context(&mut reader, ()).unwrap();
/// assert_eq!(value, 1);
/// ```
#[cfg(feature = "std")]
pub fn decode_from_std_read_with_context<T: Decode<Context>, Context, R: std::io::Read + ?Sized>(
    reader: &mut R,
    context: Context,
) -> Result<T, DecodeError> {
    decode_from_std_read_with_limits(reader, context, Limits::new())
}

/// Decodes a `T` from `reader`, with the given context value and limits.
///
/// ```
/// use wexel::error::DecodeError;
/// use wexel::Limits;
///
/// let bytes = wexel::encode_to_vec(&vec![1u32; 100]).unwrap();
/// let limits = Limits::new().with_max_memory(100);
/// assert_eq!(
///     wexel::decode_from_std_read_with_limits::<Vec<u32>, _, _>(&mut &bytes[..], (), limits).unwrap_err(),
///     DecodeError::MemoryLimitExceeded { needed: 400, limit: 100 },
/// );
/// ```
#[cfg(feature = "std")]
pub fn decode_from_std_read_with_limits<T: Decode<Context>, Context, R: std::io::Read + ?Sized>(
    reader: &mut R,
    context: Context,
    limits: Limits,
) -> Result<T, DecodeError> {
    decode_from_std_read_with_config(reader, context, limits, DefaultConfig::default())
}

/// Decodes a `T` written in the configuration `C` from `reader`, with the
/// given context value and limits.
///
/// ```
/// use wexel::config::FixedWidth;
/// use wexel::Limits;
///
/// let mut reader = &[1u8, 0, 9][..];
/// let value: u16 = wexel::decode_from_std_read_with_config(&mut reader, (), Limits::new(), FixedWidth).unwrap();
/// assert_eq!((value, reader), (1, &[9u8][..]));
/// ```
#[cfg(feature = "std")]
pub fn decode_from_std_read_with_config<T: Decode<Context>, Context, R: std::io::Read + ?Sized, C: ConfigType>(
    reader: &mut R,
    context: Context,
    limits: Limits,
    config: C,
) -> Result<T, DecodeError> {
    let mut decoder = io::ReaderDecoder::with_config(reader, context, limits, config);
    T::decode(&mut decoder)
}

// The derives' documentation, written in the derive crate and shown here
// through the re-export, is run as doctests of this crate: its examples use
// the runtime, which the derive crate cannot depend on.
#[cfg(all(doctest, feature = "derive", feature = "serde"))]
mod derive_docs {
    #[doc = include_str!("../../../macro/doc/crate.md")]
    pub struct Crate;
    #[doc = include_str!("../../../macro/doc/encode.md")]
    pub struct Encode;
    #[doc = include_str!("../../../macro/doc/decode.md")]
    pub struct Decode;
    #[doc = include_str!("../../../macro/doc/borrow_decode.md")]
    pub struct BorrowDecode;
    #[doc = include_str!("../../../macro/doc/attributes.md")]
    pub struct Attributes;
    #[doc = include_str!("../../../macro/doc/routing_keys.md")]
    pub struct RoutingKeys;
}
