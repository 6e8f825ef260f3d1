//! A small library spread over module files and inline modules, the input of
//! the `wexel-expand expand --crate` golden tests. Every type is reachable from
//! the crate root, so that a check can name it by the path the tool prints.
#![allow(dead_code, unused_imports)]

use wexel::{Decode, Encode};

pub mod net;

// From the crate root a `#[path]` is relative to src/.
#[path = "storage/disk_layout.rs"]
pub mod disk;

/// Settings read at start-up.
#[derive(Debug, Clone, PartialEq, Encode, Decode)]
pub struct Config {
    pub name: String,
    pub retries: u8,
    pub peers: Vec<net::PeerId>,
}

impl Config {
    pub fn new(name: &str) -> Self {
        Config { name: name.to_string(), retries: 3, peers: Vec::new() }
    }
}

// Derives none of ours: not expanded.
#[derive(Debug, Clone)]
pub struct Plain {
    pub note: String,
}

pub mod shapes {
    use wexel::Encode;

    // Two derive attributes: Encode runs first.
    #[derive(Encode)]
    #[derive(Debug, wexel::Decode)]
    pub enum Shape {
        Dot,
        Circle { radius: f32 },
        Line(i16, i16),
    }

    // An inline module of a crate root: its files are under src/shapes/.
    pub mod nested_file;

    pub mod deep {
        #[cfg_attr(all(), derive(::wexel::Encode))]
        pub struct Depth<T>(pub T)
        where
            T: Copy;
    }
}

// Types made by a macro are beyond the tool, which says so.
macro_rules! id_type {
    ($name:ident) => {
        #[derive(Clone, Copy, wexel::Encode, wexel::Decode)]
        pub struct $name(pub u64);
    };
}

id_type!(SessionId);

#[derive(Encode)]
pub struct Session {
    pub config: Config,
    pub shape: shapes::Shape,
}
