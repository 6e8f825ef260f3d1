//! `wexel`: a compact binary serialization runtime.
//!
//! Types implement [`Encode`] to be written and [`Decode`] or [`BorrowDecode`]
//! to be read back; the derives of the same names (the `derive` feature, on by
//! default) write these impls for structs and enums. [`encode_to_vec`],
//! [`decode_from_slice`] and [`borrow_decode_from_slice`] run them.
//!
//! ```
//! let bytes = wexel::encode_to_vec(&(7u16, "hi", Some(true))).unwrap();
//! assert_eq!(bytes, [7, 0, 2, 0, 0, 0, 0, 0, 0, 0, b'h', b'i', 1, 1]);
//!
//! let (value, read): ((u16, &str, Option<bool>), usize) = wexel::borrow_decode_from_slice(&bytes).unwrap();
//! assert_eq!(value, (7, "hi", Some(true)));
//! assert_eq!(read, bytes.len());
//! ```
//!
//! # Binary format
//!
//! A value is the concatenation of its parts, with no header, padding, field
//! names or type tags; the reader must know the type. Every multi-byte number
//! is little-endian and fixed-width.
//!
//! | Type | Bytes |
//! |---|---|
//! | `u8` … `u128`, `i8` … `i128` | the integer in 1, 2, 4, 8 or 16 bytes, signed ones in two's complement |
//! | `usize`, `isize` | as `u64`, `i64`; a value that does not fit the target's width fails with [`DecodeError::IntegerOutOfRange`] |
//! | `f32`, `f64` | the IEEE 754 bits as `u32`, `u64` (NaN payloads kept) |
//! | `bool` | one byte, 0 or 1; any other byte is [`DecodeError::InvalidBool`] |
//! | `char` | the Unicode scalar value as `u32`; a surrogate or a value above `0x10FFFF` is [`DecodeError::InvalidChar`] |
//! | `()`, `PhantomData<T>` | nothing |
//! | `str`, `String`, `&str` | the byte count as `u64`, then the UTF-8 bytes; bytes that are not UTF-8 are [`DecodeError::InvalidUtf8`] |
//! | `[T]`, `Vec<T>`, `&[u8]` | the element count as `u64`, then the elements |
//! | `[T; N]` | the `N` elements, without a count |
//! | tuples (up to 12 elements) | the elements in order |
//! | `Option<T>` | one tag byte: 0 for `None`, 1 then the value for `Some`; any other tag is [`DecodeError::InvalidOptionTag`] |
//! | `Box<T>`, `&T`, `&mut T` | as `T` |
//! | derived struct | the fields in declaration order |
//! | derived enum | the variant's position in the declaration (0, 1, …) as `u32`, then the variant's fields in order; explicit discriminants do not change it |
//! | `serde::Compat`, `serde::BorrowCompat` (feature `serde`) | the serde data model, in the bytes of the matching types above (see the `serde` module) |
//!
//! The encoding is canonical: each value has exactly one encoding, and any
//! bytes that decode re-encode to the same bytes.
//!
//! # Untrusted input
//!
//! Decoding never panics on bad input; each fault has its own [`DecodeError`]:
//! input that ends early is [`DecodeError::UnexpectedEnd`], and so on as
//! listed above. Decoding allocates only what the input can back: a length
//! prefix is checked against the bytes left before anything is reserved, so a
//! string, byte string or sequence of elements that occupy memory may announce
//! at most as many elements as bytes remain ([`DecodeError::LengthExceedsInput`]).
//! Elements of zero-sized types take no input, so their count is bounded by
//! [`de::MAX_ZERO_SIZED_LEN`] instead ([`DecodeError::ZeroSizedLengthExceedsLimit`]).
//! The rule tells elements apart by their size in memory, so a sequence of a
//! type that occupies memory but writes no bytes, such as `Box<()>`, decodes
//! only while its count stays within the bytes left.
//!
//! # Context
//!
//! Decoding carries a context value of the caller's choosing, reachable from
//! any impl through [`de::Decoder::context`]. [`decode_from_slice`] uses `()`;
//! [`decode_from_slice_with_context`] takes any value. Impls that do not need
//! a context are written for every context type.

#![forbid(unsafe_code)]

pub mod de;
pub mod enc;
pub mod error;
mod impls;
#[cfg(feature = "serde")]
pub mod serde;

pub use de::{BorrowDecode, Decode};
pub use enc::Encode;

#[cfg(feature = "derive")]
pub use wexel_derive::{BorrowDecode, Decode, Encode};

use de::SliceDecoder;
use enc::VecEncoder;
use error::{DecodeError, EncodeError};

/// Encodes `value` into a new `Vec<u8>`.
pub fn encode_to_vec<T: Encode + ?Sized>(value: &T) -> Result<Vec<u8>, EncodeError> {
    let mut encoder = VecEncoder::new();
    value.encode(&mut encoder)?;
    Ok(encoder.into_bytes())
}

/// Decodes a `T` from the start of `bytes`, with the context `()`. Returns the
/// value and the number of bytes read; bytes after it are left alone.
pub fn decode_from_slice<T: Decode<()>>(bytes: &[u8]) -> Result<(T, usize), DecodeError> {
    decode_from_slice_with_context(bytes, ())
}

/// Decodes a `T` from the start of `bytes`, with the given context value.
/// Returns the value and the number of bytes read.
pub fn decode_from_slice_with_context<T: Decode<Context>, Context>(
    bytes: &[u8],
    context: Context,
) -> Result<(T, usize), DecodeError> {
    let mut decoder = SliceDecoder::new(bytes, context);
    let value = T::decode(&mut decoder)?;
    Ok((value, decoder.position()))
}

/// Decodes a `T` that may borrow from `bytes`, with the context `()`. Returns
/// the value and the number of bytes read.
pub fn borrow_decode_from_slice<'de, T: BorrowDecode<'de, ()>>(bytes: &'de [u8]) -> Result<(T, usize), DecodeError> {
    borrow_decode_from_slice_with_context(bytes, ())
}

/// Decodes a `T` that may borrow from `bytes`, with the given context value.
/// Returns the value and the number of bytes read.
pub fn borrow_decode_from_slice_with_context<'de, T: BorrowDecode<'de, Context>, Context>(
    bytes: &'de [u8],
    context: Context,
) -> Result<(T, usize), DecodeError> {
    let mut decoder = SliceDecoder::new(bytes, context);
    let value = T::borrow_decode(&mut decoder)?;
    Ok((value, decoder.position()))
}

// The derives' documentation, written in the derive crate and shown here
// through the re-export, is run as doctests of this crate: its examples use
// the runtime, which the derive crate cannot depend on.
#[cfg(all(doctest, feature = "derive", feature = "serde"))]
mod derive_docs {
    #[doc = include_str!("../../../host/rust/doc/crate.md")]
    pub struct Crate;
    #[doc = include_str!("../../../host/rust/doc/encode.md")]
    pub struct Encode;
    #[doc = include_str!("../../../host/rust/doc/decode.md")]
    pub struct Decode;
    #[doc = include_str!("../../../host/rust/doc/borrow_decode.md")]
    pub struct BorrowDecode;
    #[doc = include_str!("../../../host/rust/doc/attributes.md")]
    pub struct Attributes;
    #[doc = include_str!("../../../host/rust/doc/routing_keys.md")]
    pub struct RoutingKeys;
}
