//! Code passed through the C++ token model compiles as if it had not been:
//! `passthrough!` and `#[passthrough_item]` also check, inside the macro,
//! that every tree comes back with its kind, text, spacing, delimiter and
//! span unchanged, and fail to compile otherwise.

use wexel_bridge_macros::{passthrough, passthrough_item, recollect, shape};

/// A generic item with lifetimes, bounds, a const parameter, raw
/// identifiers and doc comments.
#[passthrough_item]
#[derive(Debug, Clone, PartialEq)]
pub struct Borrowed<'a, T: ?Sized + 'a, const N: usize>
where
    T: core::fmt::Debug,
{
    /// A raw field name.
    pub r#type: &'a T,
    pub array: [u8; N],
}

#[passthrough_item]
impl<'a, T: ?Sized + core::fmt::Debug, const N: usize> Borrowed<'a, T, N> {
    pub fn r#match(&self) -> usize {
        self.array.iter().map(|&b| b as usize).sum::<usize>() + N
    }
}

#[passthrough_item]
#[repr(u8)]
#[derive(Debug, PartialEq)]
pub enum Discriminated {
    A = 1,
    B = 0x10,
    C = b'c',
}

type Literals = (
    u8,
    &'static [u8],
    &'static [u8],
    char,
    char,
    &'static str,
    &'static str,
    &'static core::ffi::CStr,
    &'static core::ffi::CStr,
    (u8, i64, u16, u32, u8, usize),
    (f32, f64, f64, f64),
    bool,
);

/// Every kind of literal, with and without suffixes.
#[passthrough_item]
#[allow(clippy::approx_constant, clippy::excessive_precision)]
fn literals() -> Literals {
    (
        b'\'',
        b"bytes\x00\xff",
        br#"raw "bytes""#,
        '\u{1F600}',
        'é',
        "str\n\t\"\\ \u{7f}",
        r##"raw "# str"##,
        c"c string",
        cr"raw c",
        (1u8, -2i64, 0x_ff_u16, 0o17, 0b1010_u8, 1_000usize),
        (1.5f32, 2.5e-3, 1e10_f64, 3.141_592_653_589_793),
        true,
    )
}

/// Integers written plainly or with `u32` are made without the compiler's
/// parser; the others here (digit separators, ten digits, a leading zero,
/// another base or suffix) are parsed.
#[passthrough_item]
#[allow(clippy::zero_prefixed_literal, clippy::unusual_byte_groupings)]
fn integers() -> (u32, u32, u32, u32, u32, u64, u32, u32, u8) {
    (0, 7, 0u32, 999_999_999, 123456789u32, 4294967295, 007, 0x10, 9u8)
}

// An item made by macro_rules!: its fragments (the attributes, the type,
// the expression) reach the attribute macro as invisible groups.
macro_rules! make_item {
    ($(#[$attr:meta])* $name:ident, $t:ty, $e:expr) => {
        #[passthrough_item]
        $(#[$attr])*
        pub struct $name(pub $t);

        #[passthrough_item]
        impl $name {
            pub const VALUE: $t = $e;
        }
    };
}

make_item!(
    /// Generated.
    #[derive(Debug, PartialEq)]
    Wrapped,
    u16,
    (1 << 4) + 2
);

#[test]
fn items_compile_and_behave_as_written() {
    let value = 7i32;
    let b = Borrowed::<i32, 2> {
        r#type: &value,
        array: [3, 4],
    };
    assert_eq!(b.r#match(), 9);
    assert_eq!(b.clone(), b);
    assert_eq!(Discriminated::C as u8, 99);
    assert_eq!(Discriminated::B as u8, 16);
    assert_eq!(Wrapped(Wrapped::VALUE), Wrapped(18));

    let l = literals();
    assert_eq!(l.0, 39);
    assert_eq!(l.1, &[b'b', b'y', b't', b'e', b's', 0, 255]);
    assert_eq!(l.2, b"raw \"bytes\"");
    assert_eq!((l.3, l.4), ('\u{1F600}', '\u{e9}'));
    assert_eq!(l.5, "str\u{a}\u{9}\u{22}\u{5c} \u{7f}");
    assert_eq!(l.6, "raw \"# str");
    assert_eq!(l.7.to_bytes(), b"c string");
    assert_eq!(l.8.to_bytes(), b"raw c");
    assert_eq!(l.9, (1, -2, 255, 15, 10, 1000));
    assert_eq!(l.10, (1.5, 0.0025, 1e10, core::f64::consts::PI));
    assert!(l.11);
    assert_eq!(integers(), (0, 7, 0, 999_999_999, 123_456_789, 4_294_967_295, 7, 16, 9));
}

// An `$e:expr` reaches a proc macro as an invisible group, and the core
// keeps it (`shape!` shows it as «...»). The compiler's parser ignores an
// invisible group that a proc macro hands back as a tree, so `1 + 2` loses
// its grouping after any proc macro that rebuilds its input, the compiler's
// own round trip included: the core must do exactly what that does.
macro_rules! times_three {
    ($e:expr) => {
        (passthrough!($e * 3), recollect!($e * 3), $e * 3)
    };
}

macro_rules! shape_of_fragments {
    ($e:expr, $t:ty) => {
        shape!($e * 3 as $t)
    };
}

#[test]
fn invisible_groups_come_back_as_the_compilers_own_round_trip_gives_them() {
    let (through_core, compilers_round_trip, direct) = times_three!(1 + 2);
    assert_eq!(through_core, compilers_round_trip);
    assert_eq!(direct, 9);
    assert_eq!(shape_of_fragments!(1 + 2, u8), "«1 + 2» * 3 as «u8»");
}

// Spans carry hygiene: the macro's own `x` and the caller's `x` stay apart
// only if both come back from the core with their original spans.
macro_rules! add_local_x {
    ($e:expr) => {{
        let x = 10;
        passthrough!($e + x)
    }};
}

#[test]
fn spans_keep_hygiene() {
    let x = 1;
    assert_eq!(add_local_x!(x), 11);
    let tokens_of_closure = passthrough!(|y: i32| -> i32 {
        let x = y * 2;
        x + 1
    });
    assert_eq!(tokens_of_closure(x), 3);
}

#[test]
fn trees_come_back_as_the_compiler_made_them() {
    let cases = [
        // Spacing: joint puncts glue, alone ones do not.
        (shape!(a + = b, x += y, <<= ..= ::), "a + = b , x += y , <<= ..= ::"),
        // Lifetimes are a joint apostrophe and an identifier.
        (shape!(&'a T, 'static, '_), "& 'a T , 'static , '_"),
        (shape!(r#match r#type r#fn _ __x é), "r#match r#type r#fn _ __x é"),
        (
            shape!(
                /// outer doc
                fn f() {}
            ),
            "# [doc = \" outer doc\"] fn f () {}",
        ),
        (shape!(/** block "doc" */ x), "# [doc = \" block \\\"doc\\\" \"] x"),
        (
            shape!(b'a' b"b" br#"c"# c"d" 1u8 1.0e3_f64 -1 0x1F),
            "b'a' b\"b\" br#\"c\"# c\"d\" 1u8 1.0e3_f64 - 1 0x1F",
        ),
        (shape!({ [()] }()), "{[()]} ()"),
    ];
    for (got, expected) in cases {
        assert_eq!(got, expected);
    }
}
