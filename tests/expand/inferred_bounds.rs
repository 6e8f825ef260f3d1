// The default bounds as the field types ask for them: a type parameter is
// bound when a field encodes it, an associated type of one is bound itself,
// a parameter inside PhantomData gets nothing, a macro-made field type
// bounds every parameter, and a borrow for 'static makes the input outlive
// 'static.
use core::marker::PhantomData;

struct PhantomT<T> {
    t: PhantomData<T>,
}

struct Marked<T, U> {
    raw: u64,
    marker: core::marker::PhantomData<fn() -> T>,
    items: Vec<U>,
}

struct AssocDerive<T: AssocTrait> {
    assoc: T::Assoc,
}

struct AssocMulti<S, T: AssocTrait> {
    s: S,
    a: T::Assoc,
    b: <T as AssocTrait>::Assoc,
    c: Option<T::Assoc>,
}

struct TypeMacro<T> {
    mac: T!(),
    marker: PhantomData<T>,
}

struct StaticBorrow<'a> {
    a: &'a str,
    b: &'static str,
}

struct StaticTuple(&'static str);

enum StaticEnum<'a> {
    Borrowed(&'a str),
    Static { s: &'static str },
}

// Only fields run through the trait count.
struct SkippedStatic<T> {
    #[wexel(skip)]
    label: &'static str,
    #[wexel(skip)]
    cache: PhantomData<T>,
    value: u8,
}
