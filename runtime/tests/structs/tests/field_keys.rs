//! The field keys `skip` (with `default`), `with`, `encode_with`,
//! `decode_with` and `borrow_decode_with`, and the container conversions
//! `from`, `try_from` and `into`, on plain and generic structs, with the
//! bytes they write.

use core::marker::PhantomData;
use std::net::Ipv4Addr;

use wexel::de::{BorrowDecoder, Decoder};
use wexel::enc::Encoder;
use wexel::error::{DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip, Wire};

/// A type without any wexel impl: where a struct names it, only a skipped
/// field or a field function can carry it.
#[derive(Clone, Debug, Default, PartialEq)]
struct Opaque(u8);

fn seven() -> u32 {
    7
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Session {
    id: u16,
    /// Rebuilt on decode, never written.
    #[wexel(skip)]
    cache: Vec<String>,
    #[wexel(skip, default = "seven")]
    retries: u32,
    #[wexel(skip)]
    opaque: Opaque,
    last: u8,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Gaps(#[wexel(skip)] u64, u8, #[wexel(skip, default = "seven")] u32);

/// `U` appears only in skipped fields, so it needs no wexel impl, only
/// `Default` for the field of its own type.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Tagged<T, U> {
    value: T,
    #[wexel(skip)]
    note: U,
    #[wexel(skip)]
    kind: PhantomData<U>,
}

/// `skip` and its `default` in two attributes: both are read.
#[derive(Encode, Decode, Debug, PartialEq)]
struct SplitSettings {
    #[wexel(skip)]
    #[wexel(default = "seven")]
    retries: u32,
    last: u8,
}

#[test]
fn skipped_fields_take_no_byte_and_decode_as_their_default() {
    let session = Session {
        id: 0x0102,
        cache: vec![],
        retries: 7,
        opaque: Opaque(0),
        last: 9,
    };
    assert_eq!(round_trip(&session), expect(|w| concat(&[&w.u16(0x0102), &[9]])));
    assert_eq!(round_trip(&session).fixed, [0x02, 0x01, 9]);
    // What was in the skipped fields does not survive the trip.
    let busy = Session {
        id: 1,
        cache: vec!["x".into()],
        retries: 1,
        opaque: Opaque(5),
        last: 2,
    };
    let bytes = encode_both(&busy);
    assert_eq!(bytes, expect(|w| concat(&[&w.u16(1), &[2]])));
    let (decoded, _) = wexel::decode_from_slice::<Session>(&bytes).unwrap();
    assert_eq!(
        decoded,
        Session {
            id: 1,
            cache: vec![],
            retries: 7,
            opaque: Opaque(0),
            last: 2
        }
    );
    let (borrowed, _) = wexel::borrow_decode_from_slice::<Session>(&bytes).unwrap();
    assert_eq!(borrowed, decoded);

    assert_eq!(round_trip(&Gaps(0, 4, 7)), [4]);
    let tagged = Tagged {
        value: 3u16,
        note: Opaque::default(),
        kind: PhantomData,
    };
    assert_eq!(round_trip(&tagged), expect(|w| w.u16(3)));

    let (split, _) = wexel::decode_from_slice::<SplitSettings>(&[5]).unwrap();
    assert_eq!(split, SplitSettings { retries: 7, last: 5 });
}

/// A user module keeping a type of another crate (here the standard
/// library's `Ipv4Addr`, which the runtime does not implement) as its four
/// octets.
mod ipv4 {
    use super::*;

    pub fn encode<E: Encoder>(value: &Ipv4Addr, encoder: &mut E) -> Result<(), EncodeError> {
        value.octets().encode(encoder)
    }

    pub fn decode<D: Decoder>(decoder: &mut D) -> Result<Ipv4Addr, DecodeError> {
        <[u8; 4]>::decode(decoder).map(Ipv4Addr::from)
    }

    pub fn borrow_decode<'de, D: BorrowDecoder<'de>>(decoder: &mut D) -> Result<Ipv4Addr, DecodeError> {
        decode(decoder)
    }
}

/// A u32 written as one byte, refusing values above 255.
fn put_small<E: Encoder>(value: &u32, encoder: &mut E) -> Result<(), EncodeError> {
    let byte = u8::try_from(*value).map_err(|_| EncodeError::Custom(format!("{value} takes more than a byte")))?;
    byte.encode(encoder)
}

fn get_small<D: Decoder>(decoder: &mut D) -> Result<u32, DecodeError> {
    u8::decode(decoder).map(u32::from)
}

/// Adds 100 to the byte it reads, so that the test sees which function
/// BorrowDecode ran.
fn borrow_marked<'de, D: BorrowDecoder<'de>>(decoder: &mut D) -> Result<Opaque, DecodeError> {
    u8::decode(decoder).map(|byte| Opaque(byte + 100))
}

fn put_opaque<E: Encoder>(value: &Opaque, encoder: &mut E) -> Result<(), EncodeError> {
    value.0.encode(encoder)
}

fn get_opaque<D: Decoder>(decoder: &mut D) -> Result<Opaque, DecodeError> {
    u8::decode(decoder).map(Opaque)
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Route {
    #[wexel(with = "ipv4")]
    to: Ipv4Addr,
    #[wexel(encode_with = "put_small", decode_with = "get_small")]
    hops: u32,
    /// No borrow_decode_with: BorrowDecode falls back to `get_opaque`.
    #[wexel(encode_with = "put_opaque", decode_with = "get_opaque")]
    via: Opaque,
}

/// `with` names all three; a `*_with` key wins for its trait.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Marked(
    #[wexel(with = "ipv4", encode_with = "crate::ipv4::encode")] Ipv4Addr,
    #[wexel(
        encode_with = "put_opaque",
        decode_with = "get_opaque",
        borrow_decode_with = "borrow_marked"
    )]
    Opaque,
);

/// `T` appears only in a field with functions, so it needs no wexel impl.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Wrapped<T> {
    #[wexel(with = "nothing")]
    inner: Option<T>,
    n: u8,
}

/// Writes a marker byte for any option and reads it back as `None`.
mod nothing {
    use super::*;

    pub fn encode<T, E: Encoder>(_: &Option<T>, encoder: &mut E) -> Result<(), EncodeError> {
        0xAAu8.encode(encoder)
    }

    pub fn decode<T, D: Decoder>(decoder: &mut D) -> Result<Option<T>, DecodeError> {
        match u8::decode(decoder)? {
            0xAA => Ok(None),
            other => Err(DecodeError::Custom(format!("marker {other:#x}"))),
        }
    }

    pub fn borrow_decode<'de, T, D: BorrowDecoder<'de>>(decoder: &mut D) -> Result<Option<T>, DecodeError> {
        decode(decoder)
    }
}

#[test]
fn field_functions_write_the_bytes() {
    let route = Route {
        to: Ipv4Addr::new(10, 0, 0, 1),
        hops: 3,
        via: Opaque(8),
    };
    assert_eq!(round_trip(&route), [10, 0, 0, 1, 3, 8]);
    let too_far = Route { hops: 300, ..route };
    assert_eq!(
        wexel::encode_to_vec(&too_far).unwrap_err(),
        EncodeError::Custom("300 takes more than a byte".into())
    );

    let marked = Marked(Ipv4Addr::new(1, 2, 3, 4), Opaque(5));
    let bytes = wexel::encode_to_vec(&marked).unwrap();
    assert_eq!(bytes, [1, 2, 3, 4, 5]);
    assert_eq!(wexel::decode_from_slice::<Marked>(&bytes).unwrap().0, marked);
    let (borrowed, _) = wexel::borrow_decode_from_slice::<Marked>(&bytes).unwrap();
    assert_eq!(
        borrowed,
        Marked(Ipv4Addr::new(1, 2, 3, 4), Opaque(105)),
        "borrow_decode_with wins"
    );

    assert_eq!(round_trip(&Wrapped::<Opaque> { inner: None, n: 1 }), [0xAA, 1]);
    assert_eq!(
        wexel::decode_from_slice::<Wrapped<Opaque>>(&[0xAB, 1]).unwrap_err(),
        DecodeError::Custom("marker 0xab".into())
    );
}

/// A function may ask for one decoding context; the struct then names it.
struct Names(Vec<&'static str>);

fn name_of<D: Decoder<Context = Names>>(decoder: &mut D) -> Result<&'static str, DecodeError> {
    let index = u8::decode(decoder)?;
    decoder
        .context()
        .0
        .get(usize::from(index))
        .copied()
        .ok_or_else(|| DecodeError::Custom("no such name".into()))
}

fn index_of<E: Encoder>(name: &&'static str, encoder: &mut E) -> Result<(), EncodeError> {
    let index = ["zero", "one"].iter().position(|n| n == name).expect("a known name") as u8;
    index.encode(encoder)
}

#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(decode_context = "Names")]
struct Named {
    #[wexel(encode_with = "index_of", decode_with = "name_of")]
    name: &'static str,
}

#[test]
fn a_function_may_fix_the_context() {
    let bytes = wexel::encode_to_vec(&Named { name: "one" }).unwrap();
    assert_eq!(bytes, [1]);
    let (named, _) = wexel::decode_from_slice_with_context::<Named, _>(&bytes, Names(vec!["zero", "one"])).unwrap();
    assert_eq!(named, Named { name: "one" });
}

/// The wire form of `Celsius`: tenths of a degree.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Tenths(i16);

#[derive(Encode, Decode, Clone, Debug, PartialEq)]
#[wexel(from = "Tenths", into = "Tenths")]
struct Celsius {
    degrees: f32,
    /// Not part of the wire form at all.
    label: &'static str,
}

impl From<Tenths> for Celsius {
    fn from(t: Tenths) -> Self {
        Celsius {
            degrees: f32::from(t.0) / 10.0,
            label: "decoded",
        }
    }
}

impl From<Celsius> for Tenths {
    fn from(c: Celsius) -> Self {
        Tenths((c.degrees * 10.0).round() as i16)
    }
}

/// A list that is never empty, checked on decode.
#[derive(Encode, Decode, Clone, Debug, PartialEq)]
#[wexel(try_from = "Vec<T>", into = "Vec<T>")]
struct NonEmpty<T> {
    items: Vec<T>,
}

impl<T> TryFrom<Vec<T>> for NonEmpty<T> {
    type Error = &'static str;
    fn try_from(items: Vec<T>) -> Result<Self, Self::Error> {
        if items.is_empty() {
            Err("the list is empty")
        } else {
            Ok(NonEmpty { items })
        }
    }
}

impl<T> From<NonEmpty<T>> for Vec<T> {
    fn from(list: NonEmpty<T>) -> Self {
        list.items
    }
}

/// A conversion from a borrowing wire type.
#[derive(BorrowDecode, Debug, PartialEq)]
#[wexel(from = "&'a str")]
struct Word<'a>(&'a str);

impl<'a> From<&'a str> for Word<'a> {
    fn from(text: &'a str) -> Self {
        Word(text)
    }
}

#[test]
fn conversions_take_the_bytes_of_their_type() {
    let warm = Celsius {
        degrees: 21.5,
        label: "decoded",
    };
    assert_eq!(round_trip(&warm), encode_both(&Tenths(215)));
    assert_eq!(round_trip(&warm), expect(|w| w.i16(215)));
    assert_eq!(round_trip(&warm).standard, [0xf0, 190]);

    let list = NonEmpty { items: vec![1u8, 2] };
    assert_eq!(round_trip(&list), expect(|w| concat(&[&w.len(2), &[1, 2]])));
    let expected = DecodeError::Conversion {
        type_name: core::any::type_name::<NonEmpty<u8>>(),
        message: "the list is empty".into(),
    };
    for wire in Wire::BOTH {
        assert_eq!(wire.decode::<NonEmpty<u8>>(&wire.len(0)).unwrap_err(), expected);
        assert_eq!(wire.borrow_decode::<NonEmpty<u8>>(&wire.len(0)).unwrap_err(), expected);
    }
    assert_eq!(
        expected.to_string(),
        "the decoded value is not a valid NonEmpty<u8>: the list is empty"
    );

    let bytes = wexel::encode_to_vec("hi").unwrap();
    let (word, read) = wexel::borrow_decode_from_slice::<Word<'_>>(&bytes).unwrap();
    assert_eq!(read, bytes.len());
    assert_eq!(word, Word("hi"));
    assert!(
        bytes.as_ptr_range().contains(&word.0.as_ptr()),
        "the converted value borrows from the input"
    );
}
