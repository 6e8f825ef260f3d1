//! Generic structs: type, lifetime and const parameters, defaults, bounds
//! written in the parameter list and in where-clauses, where-clauses after a
//! tuple struct's fields and on unit structs.

use core::fmt::Debug;
use core::marker::PhantomData;

use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{concat, expect, round_trip};

/// Every default predicate is needed: `T` and `U` are both decoded.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Pair<T, U> {
    left: T,
    right: U,
}

/// Bounds in the parameter list, kept in the impls, next to the added ones.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Bounded<T: Clone + Debug, U: ?Sized + Debug>(T, Box<U>);

/// A const parameter, used in the field types.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Block<const N: usize> {
    bytes: [u8; N],
    checks: [u16; N],
}

/// A default after the bounds, and a const default: neither may reach the
/// impl's parameter list, where defaults are not allowed.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Defaults<T: Copy + Debug = u8, const N: usize = 3> {
    items: [T; N],
}

/// Defaults without bounds, a lifetime and an own where-clause together.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Mixed<'a, T = u16, const N: usize = 2>
where
    T: Copy,
{
    name: &'a str,
    items: [T; N],
}

/// Predicates holding parenthesis groups at the top level, a tuple type and
/// a function pointer type, carried into the impls next to the added ones.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Paired<T>
where
    (T, T): Clone,
    fn(T) -> T: Copy,
    T: Copy,
{
    left: T,
    right: T,
}

/// A closure trait bound in a named struct's where-clause, and the same
/// predicates written as each trait's bound setting, which replaces the
/// struct's own predicates together with the default ones (`F`, only a
/// phantom, would get none of those).
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(
    encode_bounds = "F: Fn(u8) -> u8, T: Into<u64> + Copy + ::wexel::Encode",
    decode_bounds = "F: Fn(u8) -> u8, T: Into<u64> + Copy + ::wexel::Decode<__Context>",
    borrow_decode_bounds = "F: Fn(u8) -> u8, T: Into<u64> + Copy + ::wexel::de::BorrowDecode<'__de, __Context>"
)]
struct Mapped<F, T>
where
    F: Fn(u8) -> u8,
    T: Into<u64> + Copy,
{
    value: T,
    marker: PhantomData<F>,
}

/// A where-clause after the fields of a tuple struct.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Wrapped<T>(T, u8)
where
    T: Copy;

/// A where-clause after a tuple struct's fields whose predicate holds a
/// parenthesis group, so the clause does not end there. `bounds` replaces
/// the default predicates (none for `F`, only a phantom) and has to restate
/// the struct's own predicate, which it replaces too.
#[derive(Encode, Decode, Debug, PartialEq)]
#[wexel(bounds = "F: Fn(u8) -> u8")]
struct Applied<F>(u8, PhantomData<F>)
where
    F: Fn(u8) -> u8;

/// A unit struct with a where-clause, before its `;`. A unit struct cannot
/// use a type or lifetime parameter, so the predicate is on a const parameter.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Fixed<const N: usize>
where
    [u8; N]: Copy;

/// A unit struct without a parameter list, with a where-clause.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Marker
where
    u8: Copy;

/// A where-clause on a struct without a parameter list is kept as written.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Plain
where
    u8: Copy,
{
    value: u8,
}

/// Lifetimes that outlive each other, and a type parameter bounded by one.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Views<'a, 'b: 'a, T: 'a + Debug>
where
    T: Clone,
{
    short: &'a str,
    long: &'b [u8],
    item: T,
}

/// Predicates with higher-ranked lifetimes and associated types.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Keyed<I>
where
    I: IntoIterator<Item = u8> + Clone,
    for<'x> &'x I: IntoIterator,
{
    items: I,
}

/// An empty parameter list.
#[derive(Encode, Decode, Debug, PartialEq)]
#[rustfmt::skip]
struct Empty<> {
    value: u8,
}

#[test]
fn type_parameters() {
    assert_eq!(
        round_trip(&Pair {
            left: 1u8,
            right: 0x0302u16
        }),
        expect(|w| concat(&[&[1], &w.u16(0x0302)]))
    );
    assert_eq!(
        round_trip(&Pair {
            left: "ab".to_string(),
            right: Pair { left: true, right: () }
        }),
        expect(|w| concat(&[&w.len(2), b"ab", &[1]]))
    );
    assert_eq!(
        round_trip(&Bounded::<u8, u16>(1, Box::new(0x0302))),
        expect(|w| concat(&[&[1], &w.u16(0x0302)]))
    );
    assert_eq!(round_trip(&Empty { value: 4 }), vec![4]);
}

#[test]
fn const_parameters_and_defaults() {
    assert_eq!(
        round_trip(&Block {
            bytes: [1, 2],
            checks: [0x0403, 0x0605]
        }),
        expect(|w| concat(&[&[1, 2], &w.u16(0x0403), &w.u16(0x0605)]))
    );
    assert_eq!(round_trip(&Block::<0> { bytes: [], checks: [] }), Vec::<u8>::new());

    let defaulted: Defaults = Defaults { items: [1, 2, 3] };
    assert_eq!(round_trip(&defaulted), vec![1, 2, 3]);
    assert_eq!(
        round_trip(&Defaults::<u16, 1> { items: [0x0201] }),
        expect(|w| w.u16(0x0201))
    );

    let mixed: Mixed = Mixed {
        name: "m",
        items: [0x0201, 0x0403],
    };
    assert_eq!(
        borrow_round_trip!(&mixed),
        expect(|w| concat(&[&w.len(1), b"m", &w.u16(0x0201), &w.u16(0x0403)]))
    );
}

#[test]
fn where_clauses_in_every_position() {
    assert_eq!(round_trip(&Paired { left: 1u8, right: 2 }), vec![1, 2]);
    let mapped: Mapped<fn(u8) -> u8, u32> = Mapped {
        value: 7,
        marker: PhantomData,
    };
    assert_eq!(round_trip(&mapped), expect(|w| w.u32(7)));
    assert_eq!(round_trip(&Wrapped('a', 1)), expect(|w| concat(&[&w.char('a'), &[1]])));
    assert_eq!(round_trip(&Applied::<fn(u8) -> u8>(9, PhantomData)), vec![9]);
    assert_eq!(round_trip(&Fixed::<4>), Vec::<u8>::new());
    assert_eq!(round_trip(&Marker), Vec::<u8>::new());
    assert_eq!(round_trip(&Plain { value: 5 }), vec![5]);
    assert_eq!(
        round_trip(&Keyed { items: vec![1u8, 2] }),
        expect(|w| concat(&[&w.len(2), &[1, 2]]))
    );
}

#[test]
fn lifetimes_that_outlive_each_other() {
    let long = vec![1u8, 2];
    let value = Views {
        short: "s",
        long: &long,
        item: 3u8,
    };
    let bytes = borrow_round_trip!(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.len(1), b"s", &w.len(2), &[1, 2], &[3]])));
    let (decoded, _) = wexel::borrow_decode_from_slice::<Views<'_, '_, u8>>(&bytes).unwrap();
    let input = bytes.as_ptr_range();
    assert!(input.contains(&decoded.short.as_ptr()) && input.contains(&decoded.long.as_ptr()));
}
