//! Items of every kind at the top level of a file; only the structs, enums
//! and unions are parsed, and two of those fail.
#![allow(dead_code)]

use std::fmt::{self, Debug};

/// A documented struct.
#[derive(Clone)]
pub struct Plain {
    a: u8,
}

fn helper<T: Debug>(t: T) -> impl Fn() -> u8 {
    move || 1
}

mod inner {
    pub struct NotTopLevel;
}

macro_rules! make {
    ($name:ident) => {
        struct $name;
    };
}
make!(Generated);

impl<const N: usize> Plain where [u8; N]: Default {}

pub(crate) enum Shape<T> where T: Copy {
    Circle(T),
    Square { side: T },
}

const LIMIT: usize = { 3 };
const _: () = ();
static NAMES: [&str; 2] = ["a", "b"];
static mut COUNTER: u32 = 0;
pub const unsafe fn danger() {}
pub const trait Nightly {}
type Alias<T> = Vec<T>;
trait Marker {}
extern "C" {}

union Bits {
    f: f32,
    u: u32,
}

struct Broken {
    a u8,
}

struct Tuple<T>(T) where T: Copy;
