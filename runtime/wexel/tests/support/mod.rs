//! Helpers shared by the layout tests: every layout is pinned in both
//! integer encodings, the default variable-length one and the fixed-width one
//! (the bytes of wexel 0.1).

#![allow(dead_code)]

use std::fmt::Debug;

use wexel::config::{BigEndian, FixedWidth, Standard};
use wexel::error::{DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode, Encode, Limits};

/// The configurations the tests run in: the two whose bytes they pin, and
/// their big-endian twins.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Wire {
    /// Variable-length integers, little-endian: the default.
    Standard,
    /// Fixed-width integers, little-endian.
    Fixed,
    /// Variable-length integers with big-endian payloads.
    StandardBig,
    /// Fixed-width integers, big-endian.
    FixedBig,
}

impl Wire {
    /// The configurations whose bytes the layout tests pin.
    pub const BOTH: [Wire; 2] = [Wire::Standard, Wire::Fixed];
    /// Every configuration.
    pub const ALL: [Wire; 4] = [Wire::Standard, Wire::Fixed, Wire::StandardBig, Wire::FixedBig];

    fn fixed(self) -> bool {
        matches!(self, Wire::Fixed | Wire::FixedBig)
    }

    fn big(self) -> bool {
        matches!(self, Wire::StandardBig | Wire::FixedBig)
    }

    /// The bytes of an unsigned integer of `width` bytes in this configuration.
    fn unsigned(self, n: u64, width: usize) -> Vec<u8> {
        match (self.fixed(), self.big()) {
            (true, false) => n.to_le_bytes()[..width].to_vec(),
            (true, true) => n.to_be_bytes()[8 - width..].to_vec(),
            (false, big) => {
                let mut bytes = varint(n);
                if big && bytes.len() > 2 {
                    bytes[1..].reverse();
                }
                bytes
            }
        }
    }

    /// A signed integer of `width` bytes.
    fn signed(self, n: i64, width: usize) -> Vec<u8> {
        if self.fixed() {
            self.unsigned(n as u64, width)
        } else {
            self.unsigned(zigzag(n), width)
        }
    }

    /// A length prefix.
    pub fn len(self, n: u64) -> Vec<u8> {
        self.unsigned(n, 8)
    }

    /// An enum's variant index.
    pub fn index(self, n: u32) -> Vec<u8> {
        self.unsigned(n.into(), 4)
    }

    pub fn u16(self, n: u16) -> Vec<u8> {
        self.unsigned(n.into(), 2)
    }

    pub fn u32(self, n: u32) -> Vec<u8> {
        self.unsigned(n.into(), 4)
    }

    pub fn u64(self, n: u64) -> Vec<u8> {
        self.unsigned(n, 8)
    }

    pub fn char(self, c: char) -> Vec<u8> {
        self.u32(c.into())
    }

    pub fn i16(self, n: i16) -> Vec<u8> {
        self.signed(n.into(), 2)
    }

    pub fn i32(self, n: i32) -> Vec<u8> {
        self.signed(n.into(), 4)
    }

    pub fn i64(self, n: i64) -> Vec<u8> {
        self.signed(n, 8)
    }

    pub fn encode<T: Encode + ?Sized>(self, value: &T) -> Result<Vec<u8>, EncodeError> {
        match self {
            Wire::Standard => wexel::encode_to_vec_with_config(value, Standard),
            Wire::Fixed => wexel::encode_to_vec_with_config(value, FixedWidth),
            Wire::StandardBig => wexel::encode_to_vec_with_config(value, BigEndian::<Standard>::new()),
            Wire::FixedBig => wexel::encode_to_vec_with_config(value, BigEndian::<FixedWidth>::new()),
        }
    }

    pub fn encoded_size<T: Encode + ?Sized>(self, value: &T) -> Result<usize, EncodeError> {
        match self {
            Wire::Standard => wexel::encoded_size_with_config(value, Standard),
            Wire::Fixed => wexel::encoded_size_with_config(value, FixedWidth),
            Wire::StandardBig => wexel::encoded_size_with_config(value, BigEndian::<Standard>::new()),
            Wire::FixedBig => wexel::encoded_size_with_config(value, BigEndian::<FixedWidth>::new()),
        }
    }

    pub fn encode_into_slice<T: Encode + ?Sized>(self, value: &T, output: &mut [u8]) -> Result<usize, EncodeError> {
        match self {
            Wire::Standard => wexel::encode_into_slice_with_config(value, output, Standard),
            Wire::Fixed => wexel::encode_into_slice_with_config(value, output, FixedWidth),
            Wire::StandardBig => wexel::encode_into_slice_with_config(value, output, BigEndian::<Standard>::new()),
            Wire::FixedBig => wexel::encode_into_slice_with_config(value, output, BigEndian::<FixedWidth>::new()),
        }
    }

    pub fn decode_from_reader<T: Decode<()>>(self, bytes: &[u8]) -> Result<T, DecodeError> {
        let limits = Limits::new();
        let mut reader = bytes;
        match self {
            Wire::Standard => wexel::decode_from_std_read_with_config(&mut reader, (), limits, Standard),
            Wire::Fixed => wexel::decode_from_std_read_with_config(&mut reader, (), limits, FixedWidth),
            Wire::StandardBig => {
                wexel::decode_from_std_read_with_config(&mut reader, (), limits, BigEndian::<Standard>::new())
            }
            Wire::FixedBig => {
                wexel::decode_from_std_read_with_config(&mut reader, (), limits, BigEndian::<FixedWidth>::new())
            }
        }
    }

    pub fn decode<T: Decode<()>>(self, bytes: &[u8]) -> Result<(T, usize), DecodeError> {
        self.decode_with_limits(bytes, Limits::new())
    }

    pub fn decode_with_limits<T: Decode<()>>(self, bytes: &[u8], limits: Limits) -> Result<(T, usize), DecodeError> {
        match self {
            Wire::Standard => wexel::decode_from_slice_with_config(bytes, (), limits, Standard),
            Wire::Fixed => wexel::decode_from_slice_with_config(bytes, (), limits, FixedWidth),
            Wire::StandardBig => wexel::decode_from_slice_with_config(bytes, (), limits, BigEndian::<Standard>::new()),
            Wire::FixedBig => wexel::decode_from_slice_with_config(bytes, (), limits, BigEndian::<FixedWidth>::new()),
        }
    }

    pub fn borrow_decode<'de, T: BorrowDecode<'de, ()>>(self, bytes: &'de [u8]) -> Result<(T, usize), DecodeError> {
        let limits = Limits::new();
        match self {
            Wire::Standard => wexel::borrow_decode_from_slice_with_config(bytes, (), limits, Standard),
            Wire::Fixed => wexel::borrow_decode_from_slice_with_config(bytes, (), limits, FixedWidth),
            Wire::StandardBig => {
                wexel::borrow_decode_from_slice_with_config(bytes, (), limits, BigEndian::<Standard>::new())
            }
            Wire::FixedBig => {
                wexel::borrow_decode_from_slice_with_config(bytes, (), limits, BigEndian::<FixedWidth>::new())
            }
        }
    }
}

/// The variable-length form of `n`, spelt out from the format's table.
pub fn varint(n: u64) -> Vec<u8> {
    match n {
        0..=239 => vec![n as u8],
        240..=2287 => vec![0xf0 | ((n - 240) >> 8) as u8, (n - 240) as u8],
        _ => {
            let width = (1..=8).find(|w| *w >= 2 && (*w == 8 || n < 1 << (8 * w))).unwrap();
            let mut bytes = vec![0xf6 + width as u8];
            bytes.extend_from_slice(&n.to_le_bytes()[..width]);
            bytes
        }
    }
}

/// Zigzag: 0, -1, 1, -2 … as 0, 1, 2, 3 …
pub fn zigzag(n: i64) -> u64 {
    ((n << 1) ^ (n >> 63)) as u64
}

/// Expected bytes: the same in both configurations (a byte array, slice or
/// vector), or a function of the configuration.
pub trait Expected {
    fn bytes(&self, wire: Wire) -> Vec<u8>;
}

impl Expected for [u8] {
    fn bytes(&self, _wire: Wire) -> Vec<u8> {
        self.to_vec()
    }
}

impl<const N: usize> Expected for [u8; N] {
    fn bytes(&self, _wire: Wire) -> Vec<u8> {
        self.to_vec()
    }
}

impl Expected for Vec<u8> {
    fn bytes(&self, _wire: Wire) -> Vec<u8> {
        self.clone()
    }
}

impl<E: Expected + ?Sized> Expected for &E {
    fn bytes(&self, wire: Wire) -> Vec<u8> {
        (**self).bytes(wire)
    }
}

/// The bytes as a function of the configuration.
pub struct Per<F>(pub F);

impl<F: Fn(Wire) -> Vec<u8>> Expected for Per<F> {
    fn bytes(&self, wire: Wire) -> Vec<u8> {
        (self.0)(wire)
    }
}

/// The bytes of a length prefix in the fixed-width configuration.
pub fn len(n: u64) -> Vec<u8> {
    n.to_le_bytes().to_vec()
}

/// The pieces one after the other.
pub fn cat(pieces: &[&[u8]]) -> Vec<u8> {
    pieces.concat()
}

/// Checks in both configurations that `value` encodes to the expected bytes,
/// that both decoders give it back from exactly those bytes, and that the
/// counted size agrees.
pub fn layout<T>(value: T, expected: impl Expected)
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + PartialEq + Debug,
{
    for wire in Wire::BOTH {
        let expected = expected.bytes(wire);
        assert_eq!(
            wire.encode(&value).unwrap(),
            expected,
            "encoding of {value:?} in {wire:?}"
        );
        assert_eq!(
            wire.encoded_size(&value).unwrap(),
            expected.len(),
            "size of {value:?} in {wire:?}"
        );
        let (decoded, read) = wire.decode::<T>(&expected).unwrap();
        assert_eq!((&decoded, read), (&value, expected.len()), "decoding in {wire:?}");
        let (borrowed, read) = wire.borrow_decode::<T>(&expected).unwrap();
        assert_eq!(read, expected.len());
        assert_eq!(wire.encode(&borrowed).unwrap(), expected);
    }
    // The default is the variable-length configuration.
    assert_eq!(wexel::encode_to_vec(&value).unwrap(), expected.bytes(Wire::Standard));
}
