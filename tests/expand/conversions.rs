// Container conversions: the bytes are those of the named type. `from` and
// `try_from` decode it and convert; `into` encodes the converted clone. A
// generic type asks for what the conversion needs instead of per-parameter
// bounds.
#[wexel(from = "Wire", into = "Wire")]
struct Celsius(f32);

#[wexel(try_from = "Vec<T>")]
struct NonEmpty<T> {
    items: Vec<T>,
}

#[wexel(into = "u8", try_from = "u8", crate = "my::wexel", decode_context = "Ctx")]
enum Level {
    Low,
    High,
}

#[wexel(from = "Raw<'a, T>", bounds = "T: Clone")]
struct View<'a, T>(&'a T);
