// Skipped fields and variant indexes: a skipped field is neither encoded nor
// bound; it decodes as Default::default() or through its `default` function.
// A type parameter named only by skipped fields gets no Encode or Decode
// predicate, and a skipped field of a parameter's type needs Default.
struct Cache<T, U> {
    a: T,
    #[wexel(skip)]
    hits: U,
    #[wexel(skip, default = "fresh_marker")]
    marker: core::marker::PhantomData<T>,
}

struct Plain(u8, #[wexel(skip)] u16, u32);

#[wexel(bounds = "T: Clone")]
struct Replaced<T> {
    #[wexel(skip)]
    a: T,
}

enum Message<T> {
    #[wexel(index = 7)]
    Ping,
    Data(#[wexel(skip)] T, u8),
    #[wexel(index = 0x10u32)]
    Named {
        #[wexel(skip, default = "T::default")]
        encoder: T,
        len: u16,
    },
}

enum Positions {
    A,
    #[wexel(index = 1_000)]
    B,
    C,
}
