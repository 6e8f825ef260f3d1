//! Definitions that the derives must turn into code that compiles without a
//! warning (`deny(warnings)`), each for Encode, Decode and BorrowDecode, for
//! structs and enums, written out and made by declarative macros. The round
//! trips in `tests/` check that the code also does what it should.
#![deny(warnings)]

use serde::{Deserialize, Serialize};
use wexel::{BorrowDecode, Decode, Encode};

/// A field name (or type) given by the macro's caller meets names that the
/// macro itself writes: the derives must bind and use each name through one
/// token, whatever its hygiene.
pub mod macro_made {
    use super::*;

    /// A variant field named by the caller.
    macro_rules! named_variant {
        ($name:ident, $field:ident) => {
            #[derive(Encode, Decode, Debug, PartialEq)]
            pub enum $name {
                V { $field: u8 },
                W { $field: u16, second: u8 },
            }
        };
    }
    named_variant!(Outside, outside);
    // Named like the encoder argument: bound under another name.
    named_variant!(Encoder, encoder);

    /// A struct field named by the caller.
    macro_rules! named_struct {
        ($name:ident, $field:ident) => {
            #[derive(Encode, Decode, Debug, PartialEq)]
            pub struct $name {
                pub $field: u8,
                pub other: u16,
            }
        };
    }
    named_struct!(OutsideStruct, outside);

    /// Positional fields whose types come from the caller, and whose types
    /// the macro writes.
    macro_rules! positional {
        ($name:ident, $record:ident, $t:ty) => {
            #[derive(Encode, BorrowDecode, Debug, PartialEq)]
            pub enum $name<'a> {
                Given($t, &'a str),
                Own(u8),
            }

            #[derive(Encode, Decode, Debug, PartialEq)]
            pub struct $record($t, pub u8);

            impl $record {
                pub fn new(a: $t, b: u8) -> Self {
                    $record(a, b)
                }
            }
        };
    }
    positional!(Positional, PositionalStruct, u32);

    /// Everything inside the macro: its names only.
    macro_rules! inside {
        () => {
            #[derive(Encode, Decode, Debug, PartialEq)]
            pub enum Inside {
                V { inside: u8 },
                T(u8, u16),
            }
        };
    }
    inside!();

    /// The same definition written out.
    #[derive(Encode, Decode, Debug, PartialEq)]
    pub enum Written {
        V { written: u8 },
        T(u8, u16),
    }
}

/// A `u32` of the module's own: the variant index must still be the
/// primitive.
pub mod shadowed_u32 {
    use super::*;

    #[allow(non_camel_case_types)]
    pub type u32 = u8;

    #[derive(Encode, Decode, Debug, PartialEq)]
    pub enum Shape {
        Dot,
        Line(u32, u8),
    }

    /// Through a glob import.
    pub mod glob {
        use super::super::*;
        #[allow(unused_imports)]
        use super::shadows::*;

        #[derive(Encode, Decode, Debug, PartialEq)]
        pub enum Level {
            Low,
            High { by: u8 },
        }
    }

    pub mod shadows {
        #[allow(non_camel_case_types)]
        pub struct u32;
    }
}

/// Packed structs: their fields are encoded from copies.
pub mod packed {
    use super::*;

    #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
    #[repr(C, packed)]
    pub struct Header {
        pub a: u8,
        pub b: u32,
    }

    #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
    #[repr(packed(2))]
    pub struct Pair(pub u8, pub u64);

    #[derive(Serialize, Deserialize, Clone, Copy, Debug, PartialEq)]
    pub struct Stamp(pub u16);

    #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
    #[repr(packed)]
    pub struct WithSerde<T: Copy> {
        pub value: T,
        #[wexel(with_serde)]
        pub stamp: Stamp,
    }

    /// A skipped field and one encoded by a function of its own.
    #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
    #[repr(packed)]
    pub struct Keyed {
        #[wexel(skip)]
        pub cache: u16,
        #[wexel(encode_with = "put_doubled", decode_with = "get_halved")]
        pub value: u8,
        pub tail: u32,
    }

    fn put_doubled<E: wexel::enc::Encoder>(value: &u8, encoder: &mut E) -> Result<(), wexel::error::EncodeError> {
        value.wrapping_mul(2).encode(encoder)
    }

    fn get_halved<D: wexel::de::Decoder>(decoder: &mut D) -> Result<u8, wexel::error::DecodeError> {
        u8::decode(decoder).map(|v| v / 2)
    }

    /// Every field skipped: nothing is copied.
    #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
    #[repr(packed)]
    pub struct AllSkipped {
        #[wexel(skip)]
        pub a: u8,
    }

    /// Made by a macro, with the repr as a fragment.
    macro_rules! packed_struct {
        (#[$repr:meta] $name:ident { $field:ident: $t:ty }) => {
            #[derive(Encode, Decode, Clone, Copy, Debug, PartialEq)]
            #[$repr]
            pub struct $name {
                pub $field: $t,
                pub tail: u8,
            }
        };
    }
    packed_struct!(
        #[repr(packed)]
        Made { made: u32 }
    );
}

/// Deprecated fields, variants and types: using them inside the derived
/// impls does not warn.
pub mod deprecated {
    use super::*;

    #[derive(Encode, Decode, Debug, PartialEq)]
    pub enum Versioned {
        #[deprecated]
        Old(u8),
        New {
            #[deprecated]
            value: u16,
        },
    }

    #[deprecated]
    #[derive(Encode, Decode, Debug, PartialEq)]
    pub enum Retired {
        A(u8),
        B { b: u8 },
    }

    #[derive(Encode, BorrowDecode, Debug, PartialEq)]
    pub struct Record<'a> {
        #[deprecated]
        pub old: &'a str,
        pub new: u8,
    }

    #[deprecated]
    #[derive(Encode, Decode, Debug, PartialEq)]
    pub struct Gone(pub u8);
}

/// Setting values are the strings' values: raw strings, escapes and line
/// continuations.
pub mod setting_strings {
    use super::*;

    #[derive(Encode, Decode, Debug, PartialEq)]
    #[wexel(crate = r"::wexel")]
    pub struct RawPath(pub u8);

    #[derive(Encode, Decode, Debug, PartialEq)]
    #[wexel(
        crate = r#"::wexel"#,
        encode_bounds = r#"T: ::wexel::Encode"#,
        decode_bounds = r"T: ::wexel::Decode<__Context>",
        borrow_decode_bounds = r##"T: ::wexel::BorrowDecode<'__de, __Context>"##
    )]
    pub struct RawBounds<T>(pub T);

    #[derive(Encode, Decode, Debug, PartialEq)]
    #[wexel(encode_bounds = "T: ::wexel::Encode, \
                             U: ::wexel::Encode")]
    pub enum Continued<T, U> {
        A(T),
        B(U),
    }

    #[derive(Encode, Decode, Debug, PartialEq)]
    #[wexel(crate = "\u{3a}\x3awexel", decode_context = "\u{28}\x29")]
    pub struct Escaped {
        pub a: u8,
    }
}
