// The library path and the decoding context, and the settings of an item
// merged over all its wexel attributes.
#[wexel(crate = "my::path")]
struct Path<T> {
    a: T,
    #[wexel(with_serde)]
    b: String,
}

#[wexel(decode_context = "MyContext",)]
struct Context<'a, T> {
    a: &'a T,
    #[wexel(with_serde)]
    b: T,
}

/// Documented.
#[doc = "more"]
#[repr(C)]
#[wexel(crate = "crate::wexel_path")]
#[wexel(decode_context = "crate::Ctx")]
struct Merged(u8);

#[wexel[crate = "::other"]]
struct Brackets {
    a: u8,
}

struct Serde<T> {
    /// The identifier.
    #[wexel(with_serde)]
    id: u64,
    #[wexel()]
    #[wexel(with_serde)]
    merged: T,
    plain: u8,
}

struct SerdeTuple(#[wexel(with_serde)] u8, u16);
