//! The default bounds read from the field types, case by case, beside
//! serde's derives on the same types: a parameter that only an associated
//! type, a `PhantomData` or a skipped field uses needs no impls of its own,
//! and fields that borrow for `'static` decode from `'static` input.

use core::marker::PhantomData;
use std::borrow::Cow;

use serde::de::DeserializeOwned;
use serde::{Deserialize, Serialize};
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::check::{check_borrow_decode_in, concat, encode_both, expect, round_trip, Encoded, Wire};

/// No impls at all, of wexel or serde: a parameter that the derives must not
/// bound.
#[derive(Debug, PartialEq)]
struct NoImpls;

pub trait AssocTrait {
    type Assoc;
}

impl AssocTrait for NoImpls {
    type Assoc = u32;
}

/// Another type with an associated type, so that `<T as AssocTrait>::Assoc`
/// names something other than `T::Assoc` would.
#[derive(Debug, PartialEq)]
struct Other;

impl AssocTrait for Other {
    type Assoc = Vec<u8>;
}

// The serde traits an owned type has.
fn serde_impls<T: Serialize + DeserializeOwned>() {}

/// An associated type as the whole field type: bounded itself.
#[derive(Encode, Decode, Serialize, Deserialize, Debug, PartialEq)]
struct AssocDerive<T: AssocTrait> {
    assoc: T::Assoc,
}

/// Another parameter beside it.
#[derive(Encode, Decode, Serialize, Deserialize, Debug, PartialEq)]
struct AssocDeriveMulti<S, T: AssocTrait> {
    s: S,
    assoc: T::Assoc,
}

/// The associated type also written qualified and nested in other types,
/// where serde bounds `T` itself.
#[derive(Encode, Decode, Debug, PartialEq)]
struct AssocForms<S, T: AssocTrait> {
    s: S,
    assoc: T::Assoc,
    qualified: <T as AssocTrait>::Assoc,
    nested: Option<Vec<T::Assoc>>,
}

/// A parameter only inside `PhantomData`, by its short and its full path.
#[derive(Encode, Decode, Serialize, Deserialize, Debug, PartialEq)]
struct PhantomT<T> {
    t: PhantomData<T>,
}

#[derive(Encode, Decode, Serialize, Deserialize, Debug, PartialEq)]
struct PhantomNested<T, U> {
    raw: u64,
    marker: core::marker::PhantomData<(fn() -> T, Vec<U>)>,
    items: Vec<U>,
}

/// A parameter only in a skipped field.
#[derive(Encode, Decode, Debug, PartialEq)]
struct SkippedOnly<T> {
    value: u8,
    #[wexel(skip)]
    cache: Option<T>,
}

macro_rules! unit_type {
    () => {
        ()
    };
}

/// A macro-made field type, which the derive cannot see into: every type
/// parameter is bound, so the type has impls for encodable parameters...
/// (The built-in derives refuse items with type macros.)
#[derive(Encode, Decode, Serialize, Deserialize)]
struct TypeMacro<T> {
    mac: unit_type!(),
    marker: PhantomData<T>,
}

/// ...and a bound setting gives it impls for any parameter.
#[derive(Encode, Decode)]
#[wexel(bounds = "")]
struct TypeMacroUnbound<T> {
    mac: unit_type!(),
    marker: PhantomData<T>,
}

macro_rules! equal_and_named {
    ($($name:ident),*) => {$(
        impl<T> PartialEq for $name<T> {
            fn eq(&self, _: &Self) -> bool {
                true
            }
        }
        impl<T> core::fmt::Debug for $name<T> {
            fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
                f.write_str(stringify!($name))
            }
        }
    )*};
}
equal_and_named!(TypeMacro, TypeMacroUnbound);

/// Borrows for a lifetime parameter and for `'static`.
#[derive(Encode, BorrowDecode, Serialize, Deserialize, Debug, PartialEq)]
struct StaticBorrow<'a> {
    a: &'a str,
    b: &'static str,
}

#[derive(Encode, BorrowDecode, Serialize, Deserialize, Debug, PartialEq)]
struct StaticTuple<'a>(&'a str, &'static str);

/// No generics at all: the impl needs `'__de: 'static` all the same.
#[derive(Encode, BorrowDecode, Serialize, Deserialize, Debug, PartialEq)]
struct StaticOnly(&'static str);

/// The same predicate written as a setting, which a type without generics
/// now honours.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
#[wexel(borrow_decode_bounds = "'__de: 'static")]
struct StaticBySetting(&'static str);

/// An owned type whose `Cow<'static, str>` borrows when it is borrow-decoded:
/// `Decode` from any input, `BorrowDecode` from `'static` input.
#[derive(Encode, Decode, Debug, PartialEq)]
struct StaticCow {
    name: Cow<'static, str>,
}

/// Borrow-decodes `value` from its encodings made `'static`, checking the
/// whole read and every prefix in both configurations.
fn static_borrow_round_trip<T>(value: &T) -> Encoded
where
    T: Encode + BorrowDecode<'static, ()> + PartialEq + core::fmt::Debug,
{
    let bytes = encode_both(value);
    for wire in Wire::BOTH {
        let input: &'static [u8] = Vec::leak(bytes.of(wire).to_vec());
        check_borrow_decode_in(wire, value, input);
    }
    bytes
}

#[test]
fn associated_types_bound_themselves() {
    serde_impls::<AssocDerive<NoImpls>>();
    assert_eq!(round_trip(&AssocDerive::<NoImpls> { assoc: 7 }), expect(|w| w.u32(7)));

    serde_impls::<AssocDeriveMulti<u8, NoImpls>>();
    assert_eq!(
        round_trip(&AssocDeriveMulti::<u8, NoImpls> { s: 1, assoc: 2 }),
        expect(|w| concat(&[&[1], &w.u32(2)]))
    );

    let forms = AssocForms::<u8, NoImpls> {
        s: 1,
        assoc: 2,
        qualified: 3,
        nested: Some(vec![4]),
    };
    assert_eq!(
        round_trip(&forms),
        expect(|w| concat(&[&[1], &w.u32(2), &w.u32(3), &[1], &w.len(1), &w.u32(4)]))
    );
    let other = AssocForms::<(), Other> {
        s: (),
        assoc: vec![5],
        qualified: vec![],
        nested: None,
    };
    assert_eq!(
        round_trip(&other),
        expect(|w| concat(&[&w.len(1), &[5], &w.len(0), &[0]]))
    );
}

#[test]
fn phantom_and_skipped_parameters_need_no_impls() {
    serde_impls::<PhantomT<NoImpls>>();
    assert_eq!(round_trip(&PhantomT::<NoImpls> { t: PhantomData }), Vec::<u8>::new());

    serde_impls::<PhantomNested<NoImpls, u8>>();
    let nested = PhantomNested::<NoImpls, u8> {
        raw: 1,
        marker: PhantomData,
        items: vec![2],
    };
    assert_eq!(round_trip(&nested), expect(|w| concat(&[&w.u64(1), &w.len(1), &[2]])));

    let skipped = SkippedOnly::<NoImpls> { value: 3, cache: None };
    assert_eq!(round_trip(&skipped), vec![3]);
}

#[test]
fn macro_made_field_types_bound_every_parameter() {
    // serde reads nothing in a macro call either way.
    serde_impls::<TypeMacro<NoImpls>>();
    assert_eq!(
        round_trip(&TypeMacro::<u8> {
            mac: (),
            marker: PhantomData
        }),
        Vec::<u8>::new()
    );
    assert_eq!(
        round_trip(&TypeMacroUnbound::<NoImpls> {
            mac: (),
            marker: PhantomData
        }),
        Vec::<u8>::new()
    );
}

#[test]
fn static_borrows_decode_from_static_input() {
    let both = StaticBorrow { a: "a", b: "bc" };
    let bytes = static_borrow_round_trip(&both);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"a", &w.len(2), b"bc"])));
    // The 'static field points into the input.
    let bytes: &'static [u8] = Vec::leak(bytes.standard);
    let (decoded, _) = wexel::borrow_decode_from_slice::<StaticBorrow>(bytes).unwrap();
    assert!(bytes.as_ptr_range().contains(&decoded.b.as_ptr()));

    assert_eq!(
        static_borrow_round_trip(&StaticTuple("x", "y")),
        expect(|w| concat(&[&w.len(1), b"x", &w.len(1), b"y"]))
    );
    assert_eq!(
        static_borrow_round_trip(&StaticOnly("n")),
        expect(|w| concat(&[&w.len(1), b"n"]))
    );
    assert_eq!(
        static_borrow_round_trip(&StaticBySetting("s")),
        expect(|w| concat(&[&w.len(1), b"s"]))
    );

    let cow = StaticCow {
        name: Cow::Borrowed("c"),
    };
    let bytes = static_borrow_round_trip(&cow);
    let (owned, _) = wexel::decode_from_slice::<StaticCow>(&bytes.standard).unwrap();
    assert_eq!(owned, cow);
}
