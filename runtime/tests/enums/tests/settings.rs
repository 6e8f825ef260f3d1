//! The `wexel` settings on enums: serde fields, a fixed decoding context,
//! the bound settings and another library path.

use core::marker::PhantomData;

use wexel::error::DecodeError;
use wexel::{Decode, Encode};
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip};
use wexel_contract_tests::support::{Flavor, Interner, Meta, Symbol};
use wexel_enum_tests::index;

/// Serde fields next to plain ones, in tuple and struct variants.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Record {
    Meta(u8, #[wexel(with_serde)] Meta),
    Flavored {
        #[wexel(with_serde)]
        flavor: Flavor,
        /// A doc comment before the setting does not hide it.
        #[wexel(with_serde)]
        again: Flavor,
        weight: u16,
    },
}

#[test]
fn serde_fields_go_through_the_compat_wrappers() {
    let meta = Meta {
        version: 2,
        tags: vec!["t".into()],
    };
    assert_eq!(
        round_trip(&Record::Meta(1, meta)),
        expect(|w| concat(&[&w.index(0), &[1], &w.u16(2), &w.len(1), &w.len(1), b"t"]))
    );
    let value = Record::Flavored {
        flavor: Flavor::Plain,
        again: Flavor::Weighted(1.0),
        weight: 3,
    };
    assert_eq!(
        round_trip(&value),
        expect(|w| concat(&[&w.index(1), &w.u32(0), &w.u32(1), &1f32.to_le_bytes(), &w.u16(3)]))
    );
}

/// A fixed decoding context: the symbol is resolved through the interner.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(decode_context = "Interner")]
enum Token<T> {
    Symbol(Symbol),
    Literal { value: T },
}

#[test]
fn a_fixed_context_reaches_the_variant_fields() {
    let interner = || Interner {
        names: vec!["zero".into(), "one".into()],
        lookups: 0,
    };
    let value: Token<u8> = Token::Symbol(Symbol {
        index: 1,
        name: "one".into(),
    });
    let bytes = encode_both(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.index(0), &w.u32(1)])));

    let mut decoder = wexel::de::SliceDecoder::new(&bytes, interner());
    assert_eq!(<Token<u8> as Decode<Interner>>::decode(&mut decoder).unwrap(), value);
    assert_eq!(decoder.into_context().lookups, 1);
    let (borrowed, _): (Token<u8>, usize) = wexel::borrow_decode_from_slice_with_context(&bytes, interner()).unwrap();
    assert_eq!(borrowed, value);

    let literal: Token<u8> = Token::Literal { value: 5 };
    let bytes = wexel::encode_to_vec(&literal).unwrap();
    assert_eq!(
        wexel::decode_from_slice_with_context::<Token<u8>, _>(&bytes, interner())
            .unwrap()
            .0,
        literal
    );

    let missing = wexel::encode_to_vec(&Token::<u8>::Symbol(Symbol {
        index: 9,
        name: String::new(),
    }))
    .unwrap();
    assert_eq!(
        wexel::decode_from_slice_with_context::<Token<u8>, _>(&missing, interner()).unwrap_err(),
        DecodeError::Custom("symbol 9 is not interned".into())
    );
}

/// A type that implements none of the traits.
#[derive(Debug, PartialEq)]
struct Opaque;

/// `bounds = ""` leaves the impls without a where-clause; a phantom `T` gets
/// no default bound either way.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(bounds = "")]
enum Tag<T> {
    Id(u32, PhantomData<T>),
}

/// Each trait's own setting, with bounds on a type other than the parameter.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    encode_bounds = "Vec<T>: ::wexel::Encode",
    decode_bounds = "Vec<T>: ::wexel::Decode<__Context>",
    borrow_decode_bounds = "Vec<T>: ::wexel::de::BorrowDecode<'__de, __Context>"
)]
enum Many<T> {
    Items(Vec<T>),
}

/// `bounds` serves the impl without a setting of its own: here BorrowDecode,
/// whose bound names its lifetime '__de.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    bounds = "T: ::wexel::de::BorrowDecode<'__de, __Context>",
    encode_bounds = "T: ::wexel::Encode",
    decode_bounds = "T: ::wexel::Decode<__Context>"
)]
enum Borrowing<T> {
    Item(T),
}

#[test]
fn bound_settings_replace_the_default_bounds() {
    assert_eq!(
        round_trip(&Tag::<Opaque>::Id(7, PhantomData)),
        expect(|w| concat(&[&w.index(0), &w.u32(7)]))
    );
    assert_eq!(
        round_trip(&Many::Items(vec![1u8, 2])),
        expect(|w| concat(&[&w.index(0), &w.len(2), &[1, 2]]))
    );
    let bytes = wexel::encode_to_vec(&Borrowing::Item("x")).unwrap();
    let (value, _): (Borrowing<&str>, usize) = wexel::borrow_decode_from_slice(&bytes).unwrap();
    assert_eq!(value, Borrowing::Item("x"));
}

/// The runtime reached through another path.
mod elsewhere {
    pub use wexel as runtime;
}

#[derive(elsewhere::runtime::Encode, elsewhere::runtime::Decode, Debug, PartialEq)]
#[wexel(crate = "crate::elsewhere::runtime")]
enum Pathed<T> {
    A(T, #[wexel(with_serde)] Flavor),
    B,
}

#[test]
fn another_library_path() {
    let value = Pathed::A(1u8, Flavor::Plain);
    assert_eq!(round_trip(&value), expect(|w| concat(&[&w.index(0), &[1], &w.u32(0)])));
    assert!(matches!(
        wexel::decode_from_slice::<Pathed<u8>>(&index(2)),
        Err(DecodeError::UnexpectedVariant {
            found: 2,
            type_name: "Pathed",
            ..
        })
    ));
}
