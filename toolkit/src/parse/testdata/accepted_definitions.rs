//! Definitions the compiler accepts, in shapes that stretch the parser.
//! Every struct and enum here must parse.
#![allow(dead_code, unused_parens, unused_braces, unused_doc_comments, non_camel_case_types, clippy::all)]

use std::fmt::Debug;
use std::marker::PhantomData;

pub trait Trait<A = ()> {
    const C: isize = 1;
    type Assoc;
}
impl<A> Trait<A> for u8 {
    type Assoc = u8;
}
impl Trait for (u8, u16) {
    type Assoc = ();
}
pub trait Id {
    type Out;
}
impl<A, B> Id for (A, B) {
    type Out = isize;
}
pub type Alias<A, B> = <(A, B) as Id>::Out;
pub const CONST: isize = 7;
const fn foo<A, B>() -> isize {
    3
}

pub struct Unit;
pub struct UnitWhere
where
    u8: Copy;
pub struct Empty {}
pub struct EmptyTuple();
pub struct Tuple<T>(pub T, u8)
where
    T: Copy;
pub struct TupleTrailingComma<T>(T,)
where
    T: Copy,;
pub struct TupleTypes(pub (u8, u16), pub (crate::Unit), pub(crate) u8, pub(self) (self::Unit));

/// Doc comments everywhere.
#[derive(Debug)]
/** A block doc comment. */
#[repr(C)]
pub(crate) struct Documented<
    /// a lifetime
    'a,
    /// a type
    T: 'a,
> {
    /// a field
    #[allow(unused)]
    pub(crate) r#type: &'a T,
    pub(in crate) r#match: u8,
    pub(self) t: u8,
}

pub struct Bounds<'a, 'b: 'a, 'c: 'a + 'b, T: ?Sized + 'a, U: for<'x> Fn(&'x u8) -> &'x u8, V: Iterator<Item = (u8, u16)>>
where
    for<'x> &'x T: IntoIterator,
    (U, u8): Sized,
    [u8; 3]: Copy,
    <u8 as Trait>::Assoc: Copy,
    V: Clone,
{
    a: &'a &'b &'c T,
    u: U,
    v: V,
}

pub struct Defaults<T: Clone = u8, U = fn() -> u8, const N: usize = 3, const M: usize = { 1 + 2 }, const K: i32 = -1>(
    [T; N],
    [U; M],
);

pub struct WhereParens<F, G>
where
    F: Fn(u8) -> u8,
    G: FnOnce() -> (u8, u16),
{
    f: F,
    g: G,
}

pub struct TupleWhereParens<F>(F)
where
    F: Fn(u8) -> u8;

pub struct Fields<'a, T: Debug + 'static> {
    pub f: Box<dyn Fn(u8) -> u8 + Send + Sync>,
    g: &'a mut [T; 4],
    h: <u8 as Trait<(u8, u16)>>::Assoc,
    i: for<'x> fn(&'x u8) -> &'x u8,
    j: fn(u8, u16) -> Vec<Vec<u8>>,
    k: std::collections::HashMap<u8, Vec<(u8, u16)>>,
    l: [u8; { 2 + 2 }],
    m: *const u8,
    n: Option<Box<dyn for<'x> Fn(&'x u8) -> Option<&'x u8>>>,
    o: (),
    p: (u8,),
    q: extern "C" fn(u8) -> u8,
    r: unsafe fn(),
    s: Box<dyn Iterator<Item = Box<dyn Fn() -> u8>>>,
    t: PhantomData<fn() -> T>,
}

pub struct ConstArgs<const N: usize>([u8; N], PhantomData<[(); { 1 + 1 }]>);

mod inner {
    pub(super) struct Sup {
        pub(super) s: u8,
    }
}

pub enum EmptyEnum {}
pub enum Simple {
    A,
}
#[repr(u8)]
pub enum TrailingComma {
    A = 1,
}
pub enum Shapes<T: Copy = u8>
where
    T: Debug,
{
    /// A unit variant.
    #[allow(unused)]
    Unit,
    Tuple(T, u8),
    Struct { a: T, b: Vec<(u8, u16)> },
    r#Raw,
}

#[repr(isize)]
pub enum Discriminants {
    Literal = 1,
    Negative = -2,
    Hex = 0x10,
    Sum = 1 + 20,
    Const = CONST,
    NegConst = -CONST,
    Shift = (1 << 30),
    BareShift = 1 << 31,
    Min = -9223372036854775808,  // i64::MIN on 64-bit targets
    NegHex = -0x10_0,
    Turbofish = foo::<u8, u16>(),
    Qualified = <u8 as Trait<(u8, u16)>>::C + 1000,
    Compare = (1 < 2) as isize + 100,
    Cond = if CONST < 3 { 200 } else { 201 },
    CondQualified = if <u8 as Trait<u8>>::C > 0 { 300 } else { 301 },
    Cast = 400 as Alias<u8, u16> as isize,
    Block = { 500 },
    Matched = match CONST { 7 => 600, _ => 601 },
    Suffix = 700isize,
    NoValue,
}

macro_rules! made {
    ($(#[$m:meta])* $vis:vis struct $name:ident<$l:lifetime, $t:ident: $b:path> { $fvis:vis $f:ident: $ft:ty }) => {
        $(#[$m])* $vis struct $name<$l, $t: $b> where $t: $b { $fvis $f: $ft }
    };
}
made!(#[doc = "made"] pub struct Made<'a, T: Clone> { pub x: &'a T });
