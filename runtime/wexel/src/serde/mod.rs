//! Wrappers that carry serde types through the wexel format.
//!
//! [`Compat`] encodes any `serde::Serialize` value and decodes any
//! `serde::de::DeserializeOwned` value; [`BorrowCompat`] also decodes values
//! that borrow from the input (`serde::Deserialize<'de>`). Both write the serde
//! data model in the same bytes as the runtime's own impls, so a field can move
//! between a native type and its serde twin without changing the encoding:
//!
//! | serde data model | bytes |
//! |---|---|
//! | bool, integers, floats, char | as the runtime's own types |
//! | string, bytes | u64 byte count, then the bytes |
//! | option | tag byte 0, or tag byte 1 then the value |
//! | unit, unit struct | nothing |
//! | newtype struct | the inner value |
//! | seq, map | u64 element (entry) count, then the elements (key, value, key, value, …) |
//! | tuple, tuple struct, struct | the fields in order, without count or names |
//! | enum variant | its index as u32, then its content as above |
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
