//! Field types the contract types use: serde types for `with_serde` fields,
//! and a context-dependent type for a fixed decoding context.

use serde::{Deserialize, Serialize};
use wexel::de::{BorrowDecode, BorrowDecoder, Decode, Decoder};
use wexel::enc::{Encode, Encoder};
use wexel::error::{DecodeError, EncodeError};

/// A serde struct with a nested sequence, carried through `Compat`.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
pub struct Meta {
    pub version: u16,
    pub tags: Vec<String>,
}

/// A serde enum, carried through `Compat`.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
pub enum Flavor {
    Plain,
    Weighted(f32),
    Named { name: String, rank: Option<u8> },
}

/// A serde struct that borrows from the input, carried through `BorrowCompat`.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
pub struct Quote<'a> {
    #[serde(borrow)]
    pub text: &'a str,
    pub line: u32,
}

/// The decoding context of [`Symbol`]: the names that symbols index.
#[derive(Debug, Default)]
pub struct Interner {
    pub names: Vec<String>,
    /// How many symbols were resolved through this context.
    pub lookups: usize,
}

/// A name written as its index into the [`Interner`] and resolved on decoding.
#[derive(Clone, Debug, PartialEq)]
pub struct Symbol {
    pub index: u32,
    pub name: String,
}

impl Encode for Symbol {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.index.encode(encoder)
    }
}

impl Decode<Interner> for Symbol {
    fn decode<D: Decoder<Context = Interner>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let index = u32::decode(decoder)?;
        let interner = decoder.context();
        interner.lookups += 1;
        match interner.names.get(index as usize) {
            Some(name) => Ok(Symbol {
                index,
                name: name.clone(),
            }),
            None => Err(DecodeError::Custom(format!("symbol {index} is not interned"))),
        }
    }
}

impl<'de> BorrowDecode<'de, Interner> for Symbol {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Interner>>(decoder: &mut D) -> Result<Self, DecodeError> {
        Symbol::decode(decoder)
    }
}
