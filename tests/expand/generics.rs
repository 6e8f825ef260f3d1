// Generic parameters and where-clauses: the default bounds per type
// parameter, the '__de outlives predicates per lifetime, const parameters,
// defaults, and where-clauses kept, extended or absent.
pub struct Pair<T> {
    a: u8,
    b: T,
}

pub struct View<'a, T> {
    a: &'a T,
    b: T,
}

struct OnlyLifetime<'a>(&'a [u8]);

struct Lifetimes<'a, 'b: 'a, T: Clone + 'a, const N: usize> {
    a: &'a T,
    b: &'b [u8; N],
}

struct Array<T, const N: usize>([T; N]);

struct WithDefault<T = u8, U: Copy = u16> {
    t: T,
    u: U,
}

struct Where<T, U>
where
    T: Clone,
    U: Iterator<Item = T>,
{
    t: T,
    u: U,
}

struct TrailingComma<'a, T>
where
    'a: 'static,
{
    t: &'a T,
}

struct NotGeneric
where
    u8: Copy,
{
    a: u8,
}

struct EmptyList<> {
    a: u8,
}

struct ArrowBound<F: Fn(u8) -> u8> {
    f: F,
}
