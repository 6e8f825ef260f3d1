//! A `no_std` library whose types derive `Encode`, `Decode` and
//! `BorrowDecode` over the runtime built without its `std` feature. That it
//! compiles is the main check; `tests/` round-trips the values.
//!
//! Built on its own (`cargo build -p wexel-no-std-tests`), the runtime gets
//! only the features asked for here; built with the whole workspace, cargo
//! unifies them with the other crates', and only this crate stays `no_std`.

#![no_std]

extern crate alloc;

use alloc::borrow::Cow;
use alloc::boxed::Box;
use alloc::collections::{BTreeMap, BTreeSet, VecDeque};
use alloc::rc::Rc;
use alloc::string::String;
use alloc::sync::Arc;
use alloc::vec::Vec;
use core::net::SocketAddr;
use core::num::NonZero;
use core::ops::Range;
use core::time::Duration;

use wexel::error::{DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode, Encode};

/// A protocol header with the standard types a real one holds.
#[derive(Encode, Decode, Debug, PartialEq)]
pub struct Header {
    pub id: NonZero<u32>,
    pub name: Arc<str>,
    pub timeout: Duration,
    pub peers: BTreeMap<String, SocketAddr>,
    pub tags: BTreeSet<u16>,
    pub window: Range<u64>,
    pub queue: VecDeque<Message>,
}

/// Messages of every variant shape, one of them recursive.
#[derive(Encode, Decode, Debug, PartialEq)]
pub enum Message {
    Ping,
    Data(Box<[u8]>),
    Failure { code: u16, text: Rc<str> },
    Nested(Option<Box<Message>>),
    Outcome(Result<u8, String>),
}

/// A generic wrapper, so that the derives' bounds are checked here too.
#[derive(Encode, Decode, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Tagged<T> {
    pub tag: u8,
    pub value: T,
}

/// A `Cow` field under both decoding derives: `Decode` owns, `BorrowDecode` borrows.
#[derive(Encode, Decode, Debug, PartialEq)]
pub struct Named<'a> {
    pub name: Cow<'a, str>,
    pub aliases: Vec<Cow<'a, str>>,
}

/// A view that borrows from the input.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
pub struct View<'a> {
    pub name: &'a str,
    pub label: Cow<'a, str>,
    pub body: Cow<'a, [u8]>,
    pub parts: Vec<&'a str>,
}

/// Encodes a header through the runtime's entry point.
pub fn encode_header(header: &Header) -> Result<Vec<u8>, EncodeError> {
    wexel::encode_to_vec(header)
}

/// Decodes a header, giving the bytes read.
pub fn decode_header(bytes: &[u8]) -> Result<(Header, usize), DecodeError> {
    wexel::decode_from_slice(bytes)
}

/// Decodes a view that borrows from `bytes`.
pub fn decode_view(bytes: &[u8]) -> Result<(View<'_>, usize), DecodeError> {
    wexel::borrow_decode_from_slice(bytes)
}
