//! The variant key `index`, the field keys `skip`, `default` and the field
//! functions inside variants, and the container conversions on enums, plain
//! and generic, with the bytes they write.

use core::marker::PhantomData;

use wexel::de::{BorrowDecoder, Decoder};
use wexel::enc::Encoder;
use wexel::error::{AllowedEnumVariants, DecodeError, EncodeError};
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip};
use wexel_enum_tests::index;

/// Tags that survive reordering: `Gone` was removed from between `Open`
/// and `Close`, and `Close` keeps its old tag.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Command {
    #[wexel(index = 10)]
    Open(u8),
    #[wexel(index = 0x20u32)]
    Close { code: u16 },
    /// Without a tag, the position.
    Ping,
    #[wexel(index = 4_294_967_295)]
    Last,
}

#[test]
fn a_tagged_variant_writes_its_tag() {
    assert_eq!(round_trip(&Command::Open(5)), expect(|w| concat(&[&w.index(10), &[5]])));
    assert_eq!(
        round_trip(&Command::Close { code: 0x0102 }),
        expect(|w| concat(&[&w.index(32), &w.u16(0x0102)]))
    );
    assert_eq!(round_trip(&Command::Ping), expect(|w| w.index(2)));
    assert_eq!(round_trip(&Command::Last), expect(|w| w.index(u32::MAX)));
    let allowed = &AllowedEnumVariants::Allowed(&[10, 32, 2, u32::MAX]);
    // 0 and 1 are positions, but of tagged variants.
    for found in [0, 1, 3, 11] {
        let expected = DecodeError::UnexpectedVariant {
            found,
            type_name: "Command",
            allowed,
        };
        assert_eq!(
            wexel::decode_from_slice::<Command>(&index(found)).unwrap_err(),
            expected
        );
        assert_eq!(
            wexel::borrow_decode_from_slice::<Command>(&index(found)).unwrap_err(),
            expected
        );
    }
}

#[derive(Clone, Debug, Default, PartialEq)]
struct Opaque(u8);

fn nine() -> u8 {
    9
}

/// Skipped fields in each kind of variant; `U` appears only in skipped
/// fields, so it needs only `Default`.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Frame<T, U> {
    Data(T, #[wexel(skip)] U),
    Meta {
        #[wexel(skip, default = "nine")]
        version: u8,
        #[wexel(skip)]
        marker: PhantomData<U>,
        /// Named like the encoder argument of the generated method.
        #[wexel(skip)]
        encoder: Opaque,
        len: u16,
    },
}

#[test]
fn skipped_variant_fields_take_no_byte() {
    assert_eq!(
        round_trip(&Frame::<u8, Opaque>::Data(7, Opaque(0))),
        expect(|w| concat(&[&w.index(0), &[7]]))
    );
    let meta = Frame::<u8, Opaque>::Meta {
        version: 9,
        marker: PhantomData,
        encoder: Opaque(0),
        len: 3,
    };
    assert_eq!(round_trip(&meta), expect(|w| concat(&[&w.index(1), &w.u16(3)])));
    let bytes = wexel::encode_to_vec(&Frame::<u8, Opaque>::Data(7, Opaque(4))).unwrap();
    assert_eq!(
        wexel::decode_from_slice::<Frame<u8, Opaque>>(&bytes).unwrap().0,
        Frame::Data(7, Opaque(0))
    );
}

fn put_opaque<E: Encoder>(value: &Opaque, encoder: &mut E) -> Result<(), EncodeError> {
    (u16::from(value.0) * 2).encode(encoder)
}

fn get_opaque<D: Decoder>(decoder: &mut D) -> Result<Opaque, DecodeError> {
    let doubled = u16::decode(decoder)?;
    u8::try_from(doubled / 2)
        .map(Opaque)
        .map_err(|_| DecodeError::Custom("too large".into()))
}

/// An `Opaque` in one byte.
mod byte {
    use super::*;

    pub fn encode<E: Encoder>(value: &Opaque, encoder: &mut E) -> Result<(), EncodeError> {
        value.0.encode(encoder)
    }

    pub fn decode<D: Decoder>(decoder: &mut D) -> Result<Opaque, DecodeError> {
        u8::decode(decoder).map(Opaque)
    }

    pub fn borrow_decode<'de, D: BorrowDecoder<'de>>(decoder: &mut D) -> Result<Opaque, DecodeError> {
        decode(decoder)
    }
}

/// A type parameter used only through field functions needs no wexel impl.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Shape<T> {
    #[wexel(index = 3)]
    Dot(
        #[wexel(with = "byte")] Opaque,
        #[wexel(encode_with = "put_opaque", decode_with = "get_opaque")] Opaque,
    ),
    Boxed {
        #[wexel(with = "unit")]
        content: PhantomData<T>,
    },
}

/// Writes nothing and reads nothing, for any phantom.
mod unit {
    use super::*;

    pub fn encode<T, E: Encoder>(_: &PhantomData<T>, _: &mut E) -> Result<(), EncodeError> {
        Ok(())
    }

    pub fn decode<T, D: Decoder>(_: &mut D) -> Result<PhantomData<T>, DecodeError> {
        Ok(PhantomData)
    }

    pub fn borrow_decode<'de, T, D: BorrowDecoder<'de>>(_: &mut D) -> Result<PhantomData<T>, DecodeError> {
        Ok(PhantomData)
    }
}

/// Adds 100 to the byte it reads, so that the test sees which function
/// BorrowDecode ran.
fn borrow_marked<'de, D: BorrowDecoder<'de>>(decoder: &mut D) -> Result<Opaque, DecodeError> {
    u8::decode(decoder).map(|byte| Opaque(byte + 100))
}

/// The same keys on an enum without parameters.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Packet {
    Empty,
    #[wexel(index = 9)]
    Body {
        #[wexel(skip)]
        cached: Vec<u8>,
        #[wexel(with = "byte", borrow_decode_with = "borrow_marked")]
        kind: Opaque,
        #[wexel(skip, default = "nine")]
        version: u8,
    },
}

#[test]
fn field_functions_in_variants() {
    assert_eq!(
        round_trip(&Shape::<Opaque>::Dot(Opaque(1), Opaque(2))),
        expect(|w| concat(&[&w.index(3), &[1], &w.u16(4)]))
    );
    assert_eq!(
        round_trip(&Shape::<Opaque>::Boxed { content: PhantomData }),
        expect(|w| w.index(1))
    );

    let body = Packet::Body {
        cached: vec![1, 2],
        kind: Opaque(4),
        version: 0,
    };
    let bytes = encode_both(&body);
    assert_eq!(bytes, expect(|w| concat(&[&w.index(9), &[4]])));
    let expected = Packet::Body {
        cached: vec![],
        kind: Opaque(4),
        version: 9,
    };
    assert_eq!(
        wexel::decode_from_slice::<Packet>(&bytes).unwrap(),
        (expected, bytes.len())
    );
    let borrowed = Packet::Body {
        cached: vec![],
        kind: Opaque(104),
        version: 9,
    };
    assert_eq!(
        wexel::borrow_decode_from_slice::<Packet>(&bytes).unwrap(),
        (borrowed, bytes.len())
    );
    assert_eq!(round_trip(&Packet::Empty), expect(|w| w.index(0)));
}

/// An enum carried as a byte, checked on decode.
#[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
#[wexel(try_from = "u8", into = "u8")]
enum Level {
    Low = 1,
    High = 2,
}

impl TryFrom<u8> for Level {
    type Error = String;
    fn try_from(byte: u8) -> Result<Self, String> {
        match byte {
            1 => Ok(Level::Low),
            2 => Ok(Level::High),
            other => Err(format!("no level {other}")),
        }
    }
}

impl From<Level> for u8 {
    fn from(level: Level) -> u8 {
        level as u8
    }
}

/// A generic enum carried as an `Option`.
#[derive(Encode, Decode, Clone, Debug, PartialEq)]
#[wexel(from = "Option<T>", into = "Option<T>")]
enum Maybe<T> {
    Nothing,
    Just(T),
}

impl<T> From<Option<T>> for Maybe<T> {
    fn from(option: Option<T>) -> Self {
        option.map_or(Maybe::Nothing, Maybe::Just)
    }
}

impl<T> From<Maybe<T>> for Option<T> {
    fn from(maybe: Maybe<T>) -> Self {
        match maybe {
            Maybe::Nothing => None,
            Maybe::Just(value) => Some(value),
        }
    }
}

#[test]
fn enum_conversions_take_the_bytes_of_their_type() {
    assert_eq!(round_trip(&Level::Low), [1]);
    assert_eq!(round_trip(&Level::High), [2]);
    let expected = DecodeError::Conversion {
        type_name: core::any::type_name::<Level>(),
        message: "no level 0".into(),
    };
    assert_eq!(wexel::decode_from_slice::<Level>(&[0]).unwrap_err(), expected);
    assert_eq!(wexel::borrow_decode_from_slice::<Level>(&[0]).unwrap_err(), expected);

    assert_eq!(round_trip(&Maybe::Just(5u16)), encode_both(&Some(5u16)));
    assert_eq!(round_trip(&Maybe::Just(5u16)), expect(|w| concat(&[&[1], &w.u16(5)])));
    assert_eq!(round_trip(&Maybe::<u16>::Nothing), [0]);
}
