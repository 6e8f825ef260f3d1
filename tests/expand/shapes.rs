// Struct shapes: unit, empty lists, positional and named fields, raw
// identifiers. Items other than structs and enums are passed over.
use core::fmt;

/// A unit struct.
#[derive(Encode, Decode)]
pub struct Unit;

pub struct EmptyBraces {}

pub struct EmptyParens();

pub(crate) struct Tuple(pub u8, u16, String);

struct Named {
    pub a: u8,
    b: Vec<(u8, u16)>,
    pub(crate) c: fn(u8) -> u8,
}

struct Raw {
    r#type: u8,
    r#match: u16,
}

struct r#Keyword(u8);

impl fmt::Debug for Unit {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("Unit")
    }
}

fn helper() -> u8 {
    3
}
