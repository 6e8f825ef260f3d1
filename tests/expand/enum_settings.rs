// Settings on enums: bound settings per trait, an empty bound list, a fixed
// decoding context and another library path. Bound settings of an enum
// without generic parameters apply as well.
#[wexel(bounds = "T: Clone", encode_bounds = "T: Copy")]
enum EncodeOwn<T> {
    A(T),
}

#[wexel(decode_bounds = "T: Default", borrow_decode_bounds = "")]
enum DecodeOwn<'a, T>
where
    T: 'a,
{
    A(&'a T),
}

#[wexel(decode_context = "my::Ctx", crate = "crate::rt")]
enum Context<'a, T, const N: usize> {
    A([T; N], &'a str),
    B { #[wexel(with_serde)] b: T },
}

#[wexel(bounds = "u8: Copy", crate = "::other")]
enum NotGeneric {
    A,
}
