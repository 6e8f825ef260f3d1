//! The `wexel` settings on structs and their fields: serde fields, a fixed
//! decoding context, the bound settings, another path to the runtime, and
//! which attribute counts when there are several.

use core::marker::PhantomData;

use serde::{Deserialize, Serialize};
use wexel::de::{BorrowDecoder, Decoder};
use wexel::enc::Encoder;
use wexel::error::{DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip, Wire};

/// A type with serde's traits only; a wexel struct carries it through the
/// runtime's serde wrappers.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Stamp {
    secs: u64,
    zone: Option<String>,
}

/// A serde type that borrows from the input.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Note<'a> {
    #[serde(borrow)]
    text: &'a str,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Event {
    id: u32,
    /// A doc comment before the setting does not hide it.
    #[wexel(with_serde)]
    at: Stamp,
    #[wexel(with_serde)]
    tags: Vec<Stamp>,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Stamped(#[wexel(with_serde)] Stamp, u8);

/// A borrowing serde field goes through `BorrowCompat` in the BorrowDecode impl.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Annotated<'a> {
    #[wexel(with_serde)]
    note: Note<'a>,
    raw: &'a str,
}

/// A serde field of a parameter's type: the default predicates would ask `T`
/// for wexel impls, so each impl gets the serde bound it needs instead.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    encode_bounds = "T: ::serde::Serialize",
    decode_bounds = "T: ::serde::de::DeserializeOwned",
    borrow_decode_bounds = "T: ::serde::Deserialize<'__de>"
)]
struct Envelope<T> {
    kind: u8,
    #[wexel(with_serde)]
    body: T,
}

#[test]
fn serde_fields_take_the_bytes_of_their_native_twins() {
    let stamp = Stamp {
        secs: 9,
        zone: Some("utc".into()),
    };
    // As (u64, Option<String>) written by the runtime's own impls.
    let stamp_bytes = encode_both(&(9u64, Some("utc")));
    let event = Event {
        id: 1,
        at: stamp.clone(),
        tags: vec![Stamp { secs: 2, zone: None }],
    };
    assert_eq!(
        round_trip(&event),
        expect(|w| concat(&[&w.u32(1), stamp_bytes.of(w), &w.len(1), &w.u64(2), &[0]]))
    );
    assert_eq!(
        round_trip(&Stamped(stamp.clone(), 3)),
        expect(|w| concat(&[stamp_bytes.of(w), &[3]]))
    );
    assert_eq!(
        round_trip(&Envelope {
            kind: 4,
            body: stamp.clone()
        }),
        expect(|w| concat(&[&[4], stamp_bytes.of(w)]))
    );

    let annotated = Annotated {
        note: Note { text: "hi" },
        raw: "there",
    };
    let bytes = borrow_round_trip!(&annotated);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(2), b"hi", &w.len(5), b"there"])));
    let (decoded, _) = wexel::borrow_decode_from_slice::<Annotated<'_>>(&bytes).unwrap();
    assert!(
        bytes.as_ptr_range().contains(&decoded.note.text.as_ptr()),
        "the serde field borrows too"
    );
}

/// The decoding context of [`Color`]: the palette its indexes point into.
#[derive(Debug)]
struct Palette {
    colors: Vec<[u8; 3]>,
    /// How many colors were looked up through this context.
    lookups: usize,
}

/// A color written as its palette index and resolved against the decoder's
/// context on the way back, so it decodes only with a `Palette` context.
#[derive(Clone, Debug, PartialEq)]
struct Color {
    index: u8,
    rgb: [u8; 3],
}

impl Encode for Color {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.index.encode(encoder)
    }
}

impl Decode<Palette> for Color {
    fn decode<D: Decoder<Context = Palette>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let index = u8::decode(decoder)?;
        let palette = decoder.context();
        palette.lookups += 1;
        match palette.colors.get(usize::from(index)) {
            Some(&rgb) => Ok(Color { index, rgb }),
            None => Err(DecodeError::Custom(format!("color {index} is not in the palette"))),
        }
    }
}

impl<'de> BorrowDecode<'de, Palette> for Color {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Palette>>(decoder: &mut D) -> Result<Self, DecodeError> {
        Color::decode(decoder)
    }
}

/// The fixed context type reaches every field, the serde one included, and
/// the default predicate on `T` names it.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(decode_context = "Palette")]
struct Sprite<T> {
    name: String,
    fill: Color,
    outline: Option<Color>,
    extra: T,
    #[wexel(with_serde)]
    stamp: Stamp,
}

/// A context type given by path, in a struct that also borrows.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
#[wexel(decode_context = "self::Palette")]
struct Tile<'a>(&'a str, Color);

fn palette() -> Palette {
    Palette {
        colors: vec![[0, 0, 0], [255, 128, 0]],
        lookups: 0,
    }
}

#[test]
fn a_fixed_context_reaches_field_decoding() {
    let orange = Color {
        index: 1,
        rgb: [255, 128, 0],
    };
    let sprite = Sprite {
        name: "s".into(),
        fill: orange.clone(),
        outline: Some(Color {
            index: 0,
            rgb: [0, 0, 0],
        }),
        extra: 7u16,
        stamp: Stamp { secs: 1, zone: None },
    };
    let bytes = encode_both(&sprite);
    assert_eq!(
        bytes,
        expect(|w| concat(&[&w.len(1), b"s", &[1], &[1, 0], &w.u16(7), &w.u64(1), &[0]]))
    );

    let mut decoder = wexel::de::SliceDecoder::new(&bytes, palette());
    assert_eq!(<Sprite<u16> as Decode<Palette>>::decode(&mut decoder).unwrap(), sprite);
    assert_eq!(decoder.position(), bytes.len());
    assert_eq!(decoder.into_context().lookups, 2, "both colors were looked up");

    let mut decoder = wexel::de::SliceDecoder::new(&bytes, palette());
    assert_eq!(
        <Sprite<u16> as BorrowDecode<'_, Palette>>::borrow_decode(&mut decoder).unwrap(),
        sprite
    );
    assert_eq!(decoder.into_context().lookups, 2);

    // Another palette gives the same bytes other colors.
    let other = Palette {
        colors: vec![[1, 1, 1], [2, 2, 2]],
        lookups: 0,
    };
    let (decoded, _) = wexel::decode_from_slice_with_context::<Sprite<u16>, _>(&bytes, other).unwrap();
    assert_eq!(decoded.fill.rgb, [2, 2, 2]);

    let mut missing = bytes.standard.clone();
    missing[Wire::Standard.len(1).len() + 1] = 5;
    assert_eq!(
        wexel::decode_from_slice_with_context::<Sprite<u16>, _>(&missing, palette()).unwrap_err(),
        DecodeError::Custom("color 5 is not in the palette".into())
    );

    let tile = Tile("t", orange);
    let bytes = wexel::encode_to_vec(&tile).unwrap();
    let (decoded, read) = wexel::borrow_decode_from_slice_with_context::<Tile<'_>, _>(&bytes, palette()).unwrap();
    assert_eq!((decoded, read), (tile, bytes.len()));
}

/// A type that implements none of the traits.
#[derive(Debug, PartialEq)]
struct Opaque;

/// `bounds = ""` leaves the impls without a where-clause; a phantom `T` gets
/// no default bound either way.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(bounds = "")]
struct Id<T> {
    raw: u32,
    kind: PhantomData<T>,
}

/// `bounds` serves every impl without a setting of its own: here the
/// BorrowDecode impl, whose predicate names its lifetime '__de.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    bounds = "T: ::wexel::de::BorrowDecode<'__de, __Context>",
    encode_bounds = "T: ::wexel::Encode",
    decode_bounds = "T: ::wexel::Decode<__Context>"
)]
struct Borrowing<T> {
    item: T,
}

/// The predicates a setting gives can differ from the defaults: here they
/// bound a type built from the parameter, not the parameter itself.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    encode_bounds = "Vec<T>: ::wexel::Encode",
    decode_bounds = "Vec<T>: ::wexel::Decode<__Context>",
    borrow_decode_bounds = "Vec<T>: ::wexel::de::BorrowDecode<'__de, __Context>"
)]
struct Many<T> {
    items: Vec<T>,
}

/// Without a parameter list the bound settings apply as well, each the
/// where-clause of its impl (a text that does not lex is an error at its
/// literal, as on a generic type).
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(encode_bounds = "u8: Copy", decode_bounds = "u16: Copy", borrow_decode_bounds = "")]
struct Concrete {
    value: u8,
}

#[test]
fn bound_settings_replace_the_default_predicates() {
    assert_eq!(
        round_trip(&Id::<Opaque> {
            raw: 7,
            kind: PhantomData
        }),
        expect(|w| w.u32(7))
    );
    assert_eq!(
        round_trip(&Many { items: vec![1u8, 2] }),
        expect(|w| concat(&[&w.len(2), &[1, 2]]))
    );
    assert_eq!(round_trip(&Concrete { value: 3 }), vec![3]);

    let bytes = wexel::encode_to_vec(&Borrowing { item: "x" }).unwrap();
    let (value, _): (Borrowing<&str>, usize) = wexel::borrow_decode_from_slice(&bytes).unwrap();
    assert_eq!(value, Borrowing { item: "x" });
    assert_eq!(round_trip(&Borrowing { item: 9u8 }), vec![9]);
}

/// A field type whose serde form differs from its wexel form, to tell which
/// one a field used: wexel writes 0xAA, serde 0x55.
#[derive(Debug, PartialEq)]
struct Dual;

impl Encode for Dual {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        0xaau8.encode(encoder)
    }
}

impl<Context> Decode<Context> for Dual {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        match u8::decode(decoder)? {
            0xaa => Ok(Dual),
            other => Err(DecodeError::Custom(format!("wexel Dual, found {other:#x}"))),
        }
    }
}

impl<'de, Context> BorrowDecode<'de, Context> for Dual {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        Dual::decode(decoder)
    }
}

impl Serialize for Dual {
    fn serialize<S: serde::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_u8(0x55)
    }
}

impl<'de> Deserialize<'de> for Dual {
    fn deserialize<D: serde::Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        match u8::deserialize(deserializer)? {
            0x55 => Ok(Dual),
            other => Err(serde::de::Error::custom(format!("serde Dual, found {other:#x}"))),
        }
    }
}

/// Every `wexel` attribute of an item is read and their settings merged; a
/// list may be written in brackets or braces too, and an empty one adds
/// nothing.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel()]
#[wexel[decode_context = "Palette"]]
struct MergedLists {
    #[wexel()]
    #[wexel{with_serde}]
    serde: Dual,
    #[wexel()]
    native: Dual,
    /// Doc comments are attributes too, and are passed over.
    #[doc = "with_serde"]
    #[wexel()]
    #[wexel[with_serde]]
    again: Dual,
    color: Color,
}

#[test]
fn every_settings_list_counts() {
    let value = MergedLists {
        serde: Dual,
        native: Dual,
        again: Dual,
        color: Color {
            index: 1,
            rgb: [255, 128, 0],
        },
    };
    let bytes = wexel::encode_to_vec(&value).unwrap();
    assert_eq!(bytes, vec![0x55, 0xaa, 0x55, 1]);
    let (decoded, read) = wexel::decode_from_slice_with_context::<MergedLists, _>(&bytes, palette()).unwrap();
    assert_eq!((&decoded, read), (&value, bytes.len()));
    let (decoded, _) = wexel::borrow_decode_from_slice_with_context::<MergedLists, _>(&bytes, palette()).unwrap();
    assert_eq!(decoded, value);
}

/// The runtime under other names: a re-export module, and the crate bound
/// to another name with `extern crate`.
mod rt {
    pub use wexel::*;
}

extern crate wexel as renamed;

/// The derives reached through the module too: the library path shows up in
/// the impl headers, the default predicates, the serde wrappers and the
/// context's decoder bound.
#[derive(rt::Encode, rt::Decode, Debug, PartialEq)]
#[wexel(crate = "crate::rt")]
struct ThroughModule<T> {
    item: T,
    #[wexel(with_serde)]
    stamp: Stamp,
}

#[derive(renamed::Encode, renamed::BorrowDecode, Debug, PartialEq)]
#[wexel(crate = "::renamed", decode_context = "Palette")]
struct ThroughExternCrate<'a, T> {
    name: &'a str,
    color: Color,
    item: T,
}

#[test]
fn another_library_path() {
    let value = ThroughModule {
        item: 1u8,
        stamp: Stamp { secs: 2, zone: None },
    };
    assert_eq!(round_trip(&value), expect(|w| concat(&[&[1], &w.u64(2), &[0]])));

    let value = ThroughExternCrate {
        name: "n",
        color: Color {
            index: 0,
            rgb: [0, 0, 0],
        },
        item: 'c',
    };
    let bytes = encode_both(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"n", &[0], &w.char('c')])));
    let (decoded, _) =
        wexel::borrow_decode_from_slice_with_context::<ThroughExternCrate<'_, char>, _>(&bytes, palette()).unwrap();
    assert_eq!(decoded, value);
}
