//! Enums with impls in the generated shape.

// Written out by hand, the generated shapes trip lints that the compiler
// does not apply to derive output.
#![allow(unused_variables, clippy::init_numbered_fields, clippy::match_single_binding)]

use crate::support::{Meta, Quote};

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

/// Unit, tuple and struct variants, one tuple field `#[wexel(with_serde)]`:
/// `#[derive(Encode, Decode)]`.
#[derive(Clone, Debug, PartialEq)]
pub enum Shape<T> {
    Dot,
    Line(u8, u8),
    Rect { w: T, h: T },
    Tagged(String, Meta),
}

impl<T> ::wexel::Encode for Shape<T>
where
    T: ::wexel::Encode,
{
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        match self {
            Self::Dot => {
                <u32 as ::wexel::Encode>::encode(&(0u32), encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Line(field_0, field_1) => {
                <u32 as ::wexel::Encode>::encode(&(1u32), encoder)?;
                ::wexel::Encode::encode(field_0, encoder)?;
                ::wexel::Encode::encode(field_1, encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Rect { w, h } => {
                <u32 as ::wexel::Encode>::encode(&(2u32), encoder)?;
                ::wexel::Encode::encode(w, encoder)?;
                ::wexel::Encode::encode(h, encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Tagged(field_0, field_1) => {
                <u32 as ::wexel::Encode>::encode(&(3u32), encoder)?;
                ::wexel::Encode::encode(field_0, encoder)?;
                ::wexel::Encode::encode(&::wexel::serde::Compat(field_1), encoder)?;
                ::core::result::Result::Ok(())
            }
        }
    }
}

impl<T, __Context> ::wexel::Decode<__Context> for Shape<T>
where
    T: ::wexel::Decode<__Context>,
{
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;
        match variant_index {
            0u32 => ::core::result::Result::Ok(Self::Dot {}),
            1u32 => ::core::result::Result::Ok(Self::Line {
                0: ::wexel::Decode::<__D::Context>::decode(decoder)?,
                1: ::wexel::Decode::<__D::Context>::decode(decoder)?,
            }),
            2u32 => ::core::result::Result::Ok(Self::Rect {
                w: ::wexel::Decode::<__D::Context>::decode(decoder)?,
                h: ::wexel::Decode::<__D::Context>::decode(decoder)?,
            }),
            3u32 => ::core::result::Result::Ok(Self::Tagged {
                0: ::wexel::Decode::<__D::Context>::decode(decoder)?,
                1: <::wexel::serde::Compat<_> as ::wexel::Decode<__D::Context>>::decode(decoder)?.0,
            }),
            variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {
                found: variant,
                type_name: "Shape",
                allowed: &::wexel::error::AllowedEnumVariants::Range { min: 0, max: 3 },
            }),
        }
    }
}

impl<'__de, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for Shape<T>
where
    T: ::wexel::de::BorrowDecode<'__de, __Context>,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;
        match variant_index {
            0u32 => ::core::result::Result::Ok(Self::Dot {}),
            1u32 => ::core::result::Result::Ok(Self::Line {
                0: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
                1: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
            }),
            2u32 => ::core::result::Result::Ok(Self::Rect {
                w: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
                h: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
            }),
            3u32 => ::core::result::Result::Ok(Self::Tagged {
                0: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
                1: <::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode<__D::Context>>::borrow_decode(decoder)?.0,
            }),
            variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {
                found: variant,
                type_name: "Shape",
                allowed: &::wexel::error::AllowedEnumVariants::Range { min: 0, max: 3 },
            }),
        }
    }
}

/// An enum with a lifetime, borrowed fields, a borrowing `#[wexel(with_serde)]`
/// field and empty field lists: `#[derive(Encode, BorrowDecode)]`.
#[derive(Clone, Debug, PartialEq)]
pub enum Text<'a, T> {
    Borrowed(&'a str),
    Owned(T),
    Quoted { quote: Quote<'a> },
    Blank {},
    Nothing(),
}

impl<'a, T> ::wexel::Encode for Text<'a, T>
where
    T: ::wexel::Encode,
{
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        match self {
            Self::Borrowed(field_0) => {
                <u32 as ::wexel::Encode>::encode(&(0u32), encoder)?;
                ::wexel::Encode::encode(field_0, encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Owned(field_0) => {
                <u32 as ::wexel::Encode>::encode(&(1u32), encoder)?;
                ::wexel::Encode::encode(field_0, encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Quoted { quote } => {
                <u32 as ::wexel::Encode>::encode(&(2u32), encoder)?;
                ::wexel::Encode::encode(&::wexel::serde::Compat(quote), encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Blank {} => {
                <u32 as ::wexel::Encode>::encode(&(3u32), encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::Nothing() => {
                <u32 as ::wexel::Encode>::encode(&(4u32), encoder)?;
                ::core::result::Result::Ok(())
            }
        }
    }
}

impl<'__de, 'a, T, __Context> ::wexel::BorrowDecode<'__de, __Context> for Text<'a, T>
where
    T: ::wexel::de::BorrowDecode<'__de, __Context>,
    '__de: 'a,
{
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;
        match variant_index {
            0u32 => ::core::result::Result::Ok(Self::Borrowed {
                0: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
            }),
            1u32 => ::core::result::Result::Ok(Self::Owned {
                0: ::wexel::BorrowDecode::<__D::Context>::borrow_decode(decoder)?,
            }),
            2u32 => ::core::result::Result::Ok(Self::Quoted {
                quote: <::wexel::serde::BorrowCompat<_> as ::wexel::BorrowDecode<__D::Context>>::borrow_decode(
                    decoder,
                )?
                .0,
            }),
            3u32 => ::core::result::Result::Ok(Self::Blank {}),
            4u32 => ::core::result::Result::Ok(Self::Nothing {}),
            variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {
                found: variant,
                type_name: "Text",
                allowed: &::wexel::error::AllowedEnumVariants::Range { min: 0, max: 4 },
            }),
        }
    }
}

/// An enum with explicit discriminants, which do not change the written
/// indexes: `#[derive(Encode, Decode)]`.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Level {
    Low = 10,
    High = 20,
}

impl ::wexel::Encode for Level {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        match self {
            Self::Low => {
                <u32 as ::wexel::Encode>::encode(&(0u32), encoder)?;
                ::core::result::Result::Ok(())
            }
            Self::High => {
                <u32 as ::wexel::Encode>::encode(&(1u32), encoder)?;
                ::core::result::Result::Ok(())
            }
        }
    }
}

impl<__Context> ::wexel::Decode<__Context> for Level {
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;
        match variant_index {
            0u32 => ::core::result::Result::Ok(Self::Low {}),
            1u32 => ::core::result::Result::Ok(Self::High {}),
            variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {
                found: variant,
                type_name: "Level",
                allowed: &::wexel::error::AllowedEnumVariants::Allowed(&[0u32, 1u32]),
            }),
        }
    }
}

impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Level {
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        let variant_index = <u32 as ::wexel::Decode<__D::Context>>::decode(decoder)?;
        match variant_index {
            0u32 => ::core::result::Result::Ok(Self::Low {}),
            1u32 => ::core::result::Result::Ok(Self::High {}),
            variant => ::core::result::Result::Err(::wexel::error::DecodeError::UnexpectedVariant {
                found: variant,
                type_name: "Level",
                allowed: &::wexel::error::AllowedEnumVariants::Allowed(&[0u32, 1u32]),
            }),
        }
    }
}

/// An enum without variants: `#[derive(Encode, Decode)]`.
#[derive(Debug, PartialEq)]
pub enum Never {}

impl ::wexel::Encode for Never {
    fn encode<__E: ::wexel::enc::Encoder>(
        &self,
        encoder: &mut __E,
    ) -> ::core::result::Result<(), ::wexel::error::EncodeError> {
        match self {
            _ => ::core::unreachable!(),
        }
    }
}

impl<__Context> ::wexel::Decode<__Context> for Never {
    fn decode<__D: ::wexel::de::Decoder<Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Err(::wexel::error::DecodeError::EmptyEnum {
            type_name: ::core::any::type_name::<Self>(),
        })
    }
}

impl<'__de, __Context> ::wexel::BorrowDecode<'__de, __Context> for Never {
    fn borrow_decode<__D: ::wexel::de::BorrowDecoder<'__de, Context = __Context>>(
        decoder: &mut __D,
    ) -> ::core::result::Result<Self, ::wexel::error::DecodeError> {
        ::core::result::Result::Err(::wexel::error::DecodeError::EmptyEnum {
            type_name: ::core::any::type_name::<Self>(),
        })
    }
}
