//! Structs with impls in the generated shape.

// Written out by hand, the generated shapes trip lints that the compiler
// does not apply to derive output.
#![allow(unused_variables, clippy::init_numbered_fields)]

use crate::support::{Interner, Meta, Quote, Symbol};

// The impls must not depend on these prelude names.
#[allow(dead_code)]
struct Result;
#[allow(dead_code)]
struct Ok;
#[allow(dead_code)]
struct Err;
#[allow(dead_code)]
struct Option;
#[allow(dead_code)]
struct Some;
#[allow(dead_code)]
struct None;

/// A generic struct: `#[derive(Encode, Decode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Pair<T> {
    pub a: u8,
    pub b: T,
}

impl<T> ::wexel::Encode for Pair<T>
where
    T: ::wexel::Encode,
{
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.a, encoder)?;
        ::wexel::Encode::encode(&self.b, encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<T, __Context> ::wexel::Decode<__Context> for Pair<T>
where
    T: ::wexel::Decode<__Context>,
{
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            a: ::wexel::Decode::decode(decoder)?,
            b: ::wexel::Decode::decode(decoder)?,
        })
    }
}

impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for Pair<T>
where
    T: ::wexel::de::BorrowDecode<'__de, __Context>,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            a: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
            b: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
        })
    }
}

/// A struct with a lifetime and borrowed fields: `#[derive(Encode, BorrowDecode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct View<'a, T> {
    pub a: T,
    pub name: &'a str,
    pub bytes: &'a [u8],
}

impl<'a, T> ::wexel::Encode for View<'a, T>
where
    T: ::wexel::Encode,
{
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.a, encoder)?;
        ::wexel::Encode::encode(&self.name, encoder)?;
        ::wexel::Encode::encode(&self.bytes, encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<'__de, 'a, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for View<'a, T>
where
    T: ::wexel::de::BorrowDecode<'__de, __Context>,
    '__de: 'a,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            a: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
            name: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
            bytes: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
        })
    }
}

/// A struct whose only generic parameter is a lifetime: the Encode impl has a
/// where-clause without predicates. `#[derive(Encode, BorrowDecode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Label<'a> {
    pub text: &'a str,
}

impl<'a> ::wexel::Encode for Label<'a> {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.text, encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<'__de, 'a, __Context> ::wexel::BorrowDecode<'__de, __Context> for Label<'a>
where
    '__de: 'a,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            text: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
        })
    }
}

/// A tuple struct without generics: `#[derive(Encode, Decode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Tuple(pub u8, pub String);

impl ::wexel::Encode for Tuple {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.0, encoder)?;
        ::wexel::Encode::encode(&self.1, encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<__Context> ::wexel::Decode<__Context> for Tuple {
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            0: ::wexel::Decode::decode(decoder)?,
            1: ::wexel::Decode::decode(decoder)?,
        })
    }
}

impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Tuple {
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            0: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
            1: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
        })
    }
}

/// A unit struct: `#[derive(Encode, Decode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Marker;

impl ::wexel::Encode for Marker {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::core::result::Result::Ok(())
    }
}

impl<__Context> ::wexel::Decode<__Context> for Marker {
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {})
    }
}

impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Marker {
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {})
    }
}

/// A struct with a `#[wexel(with_serde)]` field: `#[derive(Encode, Decode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Record {
    pub id: u32,
    pub meta: Meta,
}

impl ::wexel::Encode for Record {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.id, encoder)?;
        ::wexel::Encode::encode(&::wexel::serde::Compat(&self.meta), encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<__Context> ::wexel::Decode<__Context> for Record {
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            id: ::wexel::Decode::decode(decoder)?,
            meta: (<::wexel::serde::Compat<_> as ::wexel::Decode<__Context>>::decode(decoder)?).0,
        })
    }
}

impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Record {
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            id: ::wexel::BorrowDecode::<'_, __Context>::borrow_decode(decoder)?,
            meta: (<::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode<'_, __Context>>::borrow_decode(decoder)?)
                .0,
        })
    }
}

/// A struct with a borrowing `#[wexel(with_serde)]` field: `#[derive(Encode, BorrowDecode)]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Cited<'a> {
    pub quote: Quote<'a>,
}

impl<'a> ::wexel::Encode for Cited<'a> {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&::wexel::serde::Compat(&self.quote), encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<'__de, 'a, __Context> ::wexel::BorrowDecode<'__de, __Context> for Cited<'a>
where
    '__de: 'a,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            quote: (<::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode<'_, __Context>>::borrow_decode(decoder)?)
                .0,
        })
    }
}

/// A struct with a fixed decoding context:
/// `#[derive(Encode, Decode)] #[wexel(decode_context = "Interner")]`.
#[derive(Clone, Debug, PartialEq)]
pub struct Entry<T> {
    pub symbol: Symbol,
    pub value: T,
}

impl<T> ::wexel::Encode for Entry<T>
where
    T: ::wexel::Encode,
{
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        ::wexel::Encode::encode(&self.symbol, encoder)?;
        ::wexel::Encode::encode(&self.value, encoder)?;
        ::core::result::Result::Ok(())
    }
}

impl<T> ::wexel::Decode<Interner> for Entry<T>
where
    T: ::wexel::Decode<Interner>,
{
    fn decode<__D: ::wexel::de::Decoder<Context = Interner>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            symbol: ::wexel::Decode::decode(decoder)?,
            value: ::wexel::Decode::decode(decoder)?,
        })
    }
}

impl<'__de, T> ::wexel::BorrowDecode<'__de, Interner> for Entry<T>
where
    T: ::wexel::de::BorrowDecode<'__de, Interner>,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = Interner>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Ok(Self {
            symbol: ::wexel::BorrowDecode::<'_, Interner>::borrow_decode(decoder)?,
            value: ::wexel::BorrowDecode::<'_, Interner>::borrow_decode(decoder)?,
        })
    }
}
