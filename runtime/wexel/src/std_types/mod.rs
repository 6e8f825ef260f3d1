//! `Encode`, `Decode` and `BorrowDecode` for the standard library's types
//! beyond the basic ones: collections, shared pointers, `Cow`, wrappers,
//! time, network addresses, ranges and `Result`. The byte layout of each is
//! listed in the crate documentation.

/// `Decode` and `BorrowDecode` of types read as one value of an inner type and
/// built from it: `[generics] Type => Inner, build;` where `build` turns an
/// `Inner` into `Result<Type, DecodeError>`. Both impls read the inner value
/// with the trait they implement, so a type built from a borrowing inner value
/// borrows too.
macro_rules! decode_via {
    ($([$($generics:tt)*] $ty:ty => $inner:ty, $build:expr;)*) => {$(
        impl<Context, $($generics)*> $crate::de::Decode<Context> for $ty
        where
            $inner: $crate::de::Decode<Context>,
        {
            fn decode<__D: $crate::de::Decoder<Context = Context>>(
                decoder: &mut __D,
            ) -> Result<Self, $crate::error::DecodeError> {
                <$inner as $crate::de::Decode<Context>>::decode(decoder).and_then($build)
            }
        }

        impl<'de, Context, $($generics)*> $crate::de::BorrowDecode<'de, Context> for $ty
        where
            $inner: $crate::de::BorrowDecode<'de, Context>,
        {
            fn borrow_decode<__D: $crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut __D,
            ) -> Result<Self, $crate::error::DecodeError> {
                <$inner as $crate::de::BorrowDecode<'de, Context>>::borrow_decode(decoder).and_then($build)
            }
        }
    )*};
}

/// `Encode` of types written as one value computed from them:
/// `[generics] Type => |value| expression;`, where the expression is `impl Encode`.
macro_rules! encode_via {
    ($([$($generics:tt)*] $ty:ty => |$value:ident| $inner:expr;)*) => {$(
        impl<$($generics)*> $crate::enc::Encode for $ty {
            fn encode<__E: $crate::enc::Encoder>(&self, encoder: &mut __E) -> Result<(), $crate::error::EncodeError> {
                let $value = self;
                $crate::enc::Encode::encode(&$inner, encoder)
            }
        }
    )*};
}

/// Encode, Decode and BorrowDecode of enums laid out as derived ones: the
/// variant's position as `u32`, then its one field if it has one.
/// `[generics] Type, "name" { index => Variant(Field), ... } { index => UnitVariant, ... }`,
/// with the indexes counting from 0 across both lists.
macro_rules! enum_impls {
    ($(
        [$($generics:tt)*] $ty:ty, $name:literal
        { $($index:literal => $variant:ident($field:ty)),* $(,)? }
        { $($unit_index:literal => $unit:ident),* $(,)? }
    )*) => {$(
        impl<$($generics)*> $crate::enc::Encode for $ty
        where
            $($field: $crate::enc::Encode,)*
        {
            fn encode<__E: $crate::enc::Encoder>(&self, encoder: &mut __E) -> Result<(), $crate::error::EncodeError> {
                match self {
                    $(Self::$variant(value) => {
                        $crate::enc::Encode::encode(&($index as u32), encoder)?;
                        $crate::enc::Encode::encode(value, encoder)
                    })*
                    $(Self::$unit => $crate::enc::Encode::encode(&($unit_index as u32), encoder),)*
                }
            }
        }

        impl<Context, $($generics)*> $crate::de::Decode<Context> for $ty
        where
            $($field: $crate::de::Decode<Context>,)*
        {
            fn decode<__D: $crate::de::Decoder<Context = Context>>(
                decoder: &mut __D,
            ) -> Result<Self, $crate::error::DecodeError> {
                match $crate::std_types::decode_variant_index(decoder, $name, [$($index,)* $($unit_index,)*].len())? {
                    $($index => <$field as $crate::de::Decode<Context>>::decode(decoder).map(Self::$variant),)*
                    $($unit_index => Ok(Self::$unit),)*
                    _ => unreachable!("the variant index was checked"),
                }
            }
        }

        impl<'de, Context, $($generics)*> $crate::de::BorrowDecode<'de, Context> for $ty
        where
            $($field: $crate::de::BorrowDecode<'de, Context>,)*
        {
            fn borrow_decode<__D: $crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut __D,
            ) -> Result<Self, $crate::error::DecodeError> {
                match $crate::std_types::decode_variant_index(decoder, $name, [$($index,)* $($unit_index,)*].len())? {
                    $($index => <$field as $crate::de::BorrowDecode<'de, Context>>::borrow_decode(decoder).map(Self::$variant),)*
                    $($unit_index => Ok(Self::$unit),)*
                    _ => unreachable!("the variant index was checked"),
                }
            }
        }
    )*};
}

mod collections;
mod net;
mod pointers;
mod strings;
mod sync;
mod values;

pub use pointers::BorrowDecodeCow;

use alloc::vec::Vec;

use crate::de::{decode_len, Decoder, Elements};
use crate::error::{AllowedEnumVariants, DecodeError};

/// A byte string read as one: its length, then its bytes copied at once
/// (the bytes of a `[u8]` or `Vec<u8>`).
pub(crate) struct Bytes(pub(crate) Vec<u8>);

impl<Context> crate::de::Decode<Context> for Bytes {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let len = decode_len(decoder, Elements::Occupying)?;
        decoder.read_vec(len).map(Bytes)
    }
}

impl<'de, Context> crate::de::BorrowDecode<'de, Context> for Bytes {
    fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
    ) -> Result<Self, DecodeError> {
        <Self as crate::de::Decode<Context>>::decode(decoder)
    }
}

/// The variant indexes of the enums here, which all count from 0 without
/// gaps: entry `n - 1` for an enum of `n` variants.
static VARIANTS_UP_TO: [AllowedEnumVariants; 3] = [
    AllowedEnumVariants::Range { min: 0, max: 0 },
    AllowedEnumVariants::Range { min: 0, max: 1 },
    AllowedEnumVariants::Range { min: 0, max: 2 },
];

/// Reads a variant index (a `u32` in the decoder's configuration) of the enum `type_name`, which has
/// `variants` variants (1 to 3) numbered from 0.
pub(crate) fn decode_variant_index<D: Decoder + ?Sized>(
    decoder: &mut D,
    type_name: &'static str,
    variants: usize,
) -> Result<u32, DecodeError> {
    let found = crate::de::decode_variant_index_value(decoder)?;
    if (found as usize) < variants {
        Ok(found)
    } else {
        Err(DecodeError::UnexpectedVariant {
            found,
            type_name,
            allowed: &VARIANTS_UP_TO[variants - 1],
        })
    }
}
