//! Structs written by declarative macros. The macro's fragments reach the
//! derive wrapped in invisible groups (a visibility, a type, a lifetime, an
//! attribute, a literal), or as nothing at all (an empty visibility).

use core::marker::PhantomData;

use serde::{Deserialize, Serialize};
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip, Wire};

/// A named struct with a borrowed field and a field of a given type.
macro_rules! record {
    ($vis:vis struct $name:ident<$l:lifetime> { $fvis:vis $field:ident: $t:ty }) => {
        #[derive(Encode, BorrowDecode, Debug, PartialEq)]
        $vis struct $name<$l> {
            $fvis $field: $t,
            text: &$l str,
        }
    };
}

record! { struct Private<'a> { value: u16 } }
record! { pub struct Public<'b> { pub value: Vec<u8> } }
record! { pub(crate) struct Restricted<'c> { pub(crate) value: Option<char> } }

/// A tuple struct with a type parameter, its bound and a const length as
/// fragments.
macro_rules! tuple {
    ($vis:vis $name:ident<$p:ident: $bound:path, const $n:ident: usize = $len:block>($fvis:vis $t:ty)) => {
        #[derive(Encode, Decode, Debug, PartialEq)]
        $vis struct $name<$p: $bound, const $n: usize = $len>($fvis $t, [$p; $n]);
    };
}

tuple!(Quiet<T: Copy, const N: usize = { 2 }>(u8));
tuple!(pub Loud<T: core::fmt::Debug, const N: usize = { 3 - 2 }>(pub u32));

#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Stamp(u16);

/// Attributes and setting values as fragments: setting values as `literal`s,
/// a field's setting as a `meta`, and a whole container attribute as a `meta`.
macro_rules! configured {
    ($path:literal, $bounds:literal, #[$field_attr:meta] $name:ident; #[$container:meta] $other:ident) => {
        #[derive(Encode, Decode)]
        #[wexel(crate = $path, bounds = $bounds)]
        struct $name<T> {
            #[$field_attr]
            stamp: Stamp,
            marker: PhantomData<T>,
        }

        #[derive(Encode, Decode)]
        #[$container]
        struct $other<T>(#[$field_attr] Stamp, PhantomData<T>);
    };
}

/// A type without wexel impls, as the phantom parameter: only `bounds = ""`
/// lets the impls apply to it.
struct Opaque;

configured!("::wexel", "", #[wexel(with_serde)] Configured; #[wexel(bounds = "")] Contained);

#[test]
fn structs_from_declarative_macros() {
    let bytes = borrow_round_trip!(&Private {
        value: 0x0201,
        text: "p"
    });
    assert_eq!(bytes, expect(|w| concat(&[&w.u16(0x0201), &w.len(1), b"p"])));
    borrow_round_trip!(&Public {
        value: vec![1],
        text: ""
    });
    let bytes = borrow_round_trip!(&Restricted {
        value: Some('r'),
        text: "r"
    });
    assert_eq!(bytes, expect(|w| concat(&[&[1], &w.char('r'), &w.len(1), b"r"])));

    let quiet: Quiet<u8> = Quiet(1, [2, 3]);
    assert_eq!(round_trip(&quiet), vec![1, 2, 3]);
    let loud: Loud<bool> = Loud(4, [true]);
    assert_eq!(round_trip(&loud), expect(|w| concat(&[&w.u32(4), &[1]])));
}

#[test]
fn settings_from_macro_fragments() {
    let value: Configured<Opaque> = Configured {
        stamp: Stamp(0x0201),
        marker: PhantomData,
    };
    assert_eq!(encode_both(&value), expect(|w| w.u16(0x0201)));
    for wire in Wire::BOTH {
        let bytes = wire.u16(0x0201);
        let (decoded, read) = wire.decode::<Configured<Opaque>>(&bytes).unwrap();
        assert_eq!((decoded.stamp, read), (Stamp(0x0201), bytes.len()));
        let (decoded, _) = wire.borrow_decode::<Configured<Opaque>>(&bytes).unwrap();
        assert_eq!(decoded.stamp, Stamp(0x0201));
    }

    let value: Contained<Opaque> = Contained(Stamp(3), PhantomData);
    assert_eq!(encode_both(&value), expect(|w| w.u16(3)));
    let (decoded, _) = wexel::decode_from_slice::<Contained<Opaque>>(&[3, 0]).unwrap();
    assert_eq!(decoded.0, Stamp(3));
}
