// The library path and the decoding context, and the first-match rule for
// container and field attributes.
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
#[wexel(crate = "crate::wexel_path", decode_context = "crate::Ctx")]
#[wexel(crate = 5, nonsense)]
struct SecondIgnored(u8);

#[wexel[crate = "::other"]]
struct Brackets {
    a: u8,
}

#[wexel]
#[wexel = "x"]
struct NotSettings {
    a: u8,
}

struct Serde<T> {
    /// The identifier.
    #[wexel(with_serde)]
    id: u64,
    #[wexel()]
    #[wexel(with_serde)]
    plain: T,
    #[wexel(with_serde, with_serde)]
    #[wexel(bogus)]
    twice: u8,
}

struct SerdeTuple(#[wexel(with_serde)] u8, u16);
