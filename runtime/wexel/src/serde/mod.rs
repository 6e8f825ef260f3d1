//! Wrappers that carry serde types through the wexel format.
//!
//! [`Compat`] encodes any `serde::Serialize` value and decodes any
//! `serde::de::DeserializeOwned` value; [`BorrowCompat`] also decodes values
//! that borrow from the input (`serde::Deserialize<'de>`). Both write the serde
//! data model in the same bytes as the runtime's own impls:
//!
//! | serde data model | bytes |
//! |---|---|
//! | bool, integers, floats, char | as the runtime's own types |
//! | string, bytes | the byte count as the runtime writes lengths, then the bytes |
//! | option | tag byte 0, or tag byte 1 then the value |
//! | unit, unit struct | nothing |
//! | newtype struct | the inner value |
//! | seq, map | the element (entry) count, then the elements (key, value, key, value, …) |
//! | tuple, tuple struct, struct | the fields in order, without count or names |
//! | enum variant | its index as u32, then its content as above |
//!
//! # Serde twins
//!
//! serde's impls for the standard library's types write the bytes of the
//! runtime's impls, so a field can move between a native type and its serde
//! twin (through `#[wexel(with_serde)]`) without changing the encoding:
//! numbers, `char`, strings, `Option`, `Result`, `Box`, the cells, the
//! sequences, sets and maps, tuples and arrays, `Duration`, `SystemTime`,
//! `Ipv4Addr`, `Ipv6Addr`, `IpAddr`, `SocketAddrV4`, `SocketAddr` of a V4
//! address, the ranges, `NonZero`, `Wrapping`, `Reverse`, `PathBuf`,
//! `CString`, the atomics, `Mutex` and `RwLock`. These differ, each for a
//! reason of serde's own impl:
//!
//! - `Bound`: serde numbers the variants `Unbounded` (0), `Included` (1),
//!   `Excluded` (2); the runtime's impl numbers them in the order core
//!   declares them, `Included`, `Excluded`, `Unbounded`, as a derived enum.
//! - `SocketAddrV6` (and a `SocketAddr` of one): serde writes the address and
//!   the port only, 18 bytes, and drops the flow information and scope id
//!   that the runtime's impl writes after them.
//! - `OsString`: serde writes an enum of the platform's code units (`Unix`
//!   bytes or `Windows` `u16`s), the runtime's impl UTF-8 text.
//!
//! # The same refusals
//!
//! Decoding through serde refuses what the native impls refuse: bad bytes
//! of every basic type (as the runtime reads them), a key or set element
//! given twice ([`DecodeError::DuplicateKey`]: the keys' encodings are
//! compared, as a map's own impl would keep one value and lose the other),
//! and the nanoseconds of a `Duration` or `SystemTime` of a second or more
//! ([`DecodeError::InvalidNanos`]; a `SystemTime` past what the platform
//! holds is [`DecodeError::TimeOutOfRange`]); the impls that check them are
//! found by the names serde's impls give (a struct `Duration` of `secs` and
//! `nanos`, a struct `SystemTime`, the standard library's `BTreeSet` and
//! `HashSet`; the elements of other sets are not checked).
//! Serde's own errors (a zero for a `NonZero`, an unknown variant index) are
//! [`DecodeError::Custom`]. One native check cannot be made: serde hands an
//! ordered map's or set's keys to its own impl, which sorts them, so keys out
//! of order decode through serde into the sorted collection, where the
//! native impl gives [`DecodeError::UnorderedKeys`].
//!
//! What the format cannot express is an error, never a panic: sequences and
//! maps of unknown length and skipped struct fields when encoding
//! ([`EncodeError`]), and self-describing requests such as
//! `deserialize_any` or `deserialize_ignored_any` when decoding
//! ([`DecodeError::SerdeUnsupported`]). These rule out, for example, untagged
//! and internally tagged enums, `#[serde(flatten)]` and
//! `#[serde(skip_serializing_if = ...)]`.

mod de;
mod ser;

use alloc::string::ToString;

use crate::de::{BorrowDecode, BorrowDecoder, Decode, Decoder};
use crate::enc::{Encode, Encoder};
use crate::error::{DecodeError, EncodeError};

/// Encodes `T: serde::Serialize` and decodes `T: serde::de::DeserializeOwned`.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct Compat<T>(pub T);

/// Encodes `T: serde::Serialize` and decodes `T: serde::Deserialize<'de>`,
/// which may borrow from the input.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct BorrowCompat<T>(pub T);

impl<T: ::serde::Serialize> Encode for Compat<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.0.serialize(ser::SerdeEncoder::new(encoder))
    }
}

impl<T: ::serde::Serialize> Encode for BorrowCompat<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.0.serialize(ser::SerdeEncoder::new(encoder))
    }
}

impl<Context, T: ::serde::de::DeserializeOwned> Decode<Context> for Compat<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        T::deserialize(&mut de::SerdeDecoder::owned(decoder)).map(Compat)
    }
}

impl<'de, Context, T: ::serde::de::DeserializeOwned> BorrowDecode<'de, Context> for Compat<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        T::deserialize(&mut de::SerdeDecoder::owned(decoder)).map(Compat)
    }
}

impl<Context, T: ::serde::de::DeserializeOwned> Decode<Context> for BorrowCompat<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        T::deserialize(&mut de::SerdeDecoder::owned(decoder)).map(BorrowCompat)
    }
}

impl<'de, Context, T: ::serde::Deserialize<'de>> BorrowDecode<'de, Context> for BorrowCompat<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        T::deserialize(&mut de::SerdeDecoder::borrowed(decoder)).map(BorrowCompat)
    }
}

impl ::serde::ser::Error for EncodeError {
    fn custom<M: core::fmt::Display>(message: M) -> Self {
        EncodeError::Custom(message.to_string())
    }
}

impl ::serde::de::Error for DecodeError {
    fn custom<M: core::fmt::Display>(message: M) -> Self {
        DecodeError::Custom(message.to_string())
    }
}
