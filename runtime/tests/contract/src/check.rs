//! Round-trip checks shared by every test of encoded types, in both integer
//! encodings of the format: the default variable-length one and the
//! fixed-width one (the bytes of wexel 0.1).

use core::fmt::Debug;
use core::ops::Deref;

use wexel::config::{FixedWidth, Standard};
use wexel::error::{DecodeError, EncodeError};
use wexel::{BorrowDecode, Decode, Encode, Limits};

/// The two configurations whose bytes the tests pin.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Wire {
    /// Variable-length integers: the default.
    Standard,
    /// Fixed-width integers.
    Fixed,
}

impl Wire {
    pub const BOTH: [Wire; 2] = [Wire::Standard, Wire::Fixed];

    fn unsigned(self, n: u64, width: usize) -> Vec<u8> {
        match self {
            Wire::Fixed => n.to_le_bytes()[..width].to_vec(),
            Wire::Standard => varint(n),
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

    /// A signed integer of `width` bytes: zigzag-mapped in the variable-length form.
    fn signed(self, n: i64, width: usize) -> Vec<u8> {
        match self {
            Wire::Fixed => n.to_le_bytes()[..width].to_vec(),
            Wire::Standard => varint(((n << 1) ^ (n >> 63)) as u64),
        }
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
        }
    }

    pub fn decode<T: Decode<()>>(self, bytes: &[u8]) -> Result<(T, usize), DecodeError> {
        match self {
            Wire::Standard => wexel::decode_from_slice_with_config(bytes, (), Limits::new(), Standard),
            Wire::Fixed => wexel::decode_from_slice_with_config(bytes, (), Limits::new(), FixedWidth),
        }
    }

    pub fn decode_with_context<T: Decode<C>, C>(self, bytes: &[u8], context: C) -> Result<(T, usize), DecodeError> {
        match self {
            Wire::Standard => wexel::decode_from_slice_with_config(bytes, context, Limits::new(), Standard),
            Wire::Fixed => wexel::decode_from_slice_with_config(bytes, context, Limits::new(), FixedWidth),
        }
    }

    pub fn borrow_decode<'de, T: BorrowDecode<'de, ()>>(self, bytes: &'de [u8]) -> Result<(T, usize), DecodeError> {
        match self {
            Wire::Standard => wexel::borrow_decode_from_slice_with_config(bytes, (), Limits::new(), Standard),
            Wire::Fixed => wexel::borrow_decode_from_slice_with_config(bytes, (), Limits::new(), FixedWidth),
        }
    }
}

/// The variable-length form of `n`, spelt out from the format's table.
pub fn varint(n: u64) -> Vec<u8> {
    match n {
        0..=239 => vec![n as u8],
        240..=2287 => vec![0xf0 | ((n - 240) >> 8) as u8, (n - 240) as u8],
        _ => {
            let width = (2..=8).find(|w| *w == 8 || n < 1 << (8 * w)).unwrap();
            let mut bytes = vec![0xf6 + width as u8];
            bytes.extend_from_slice(&n.to_le_bytes()[..width]);
            bytes
        }
    }
}

/// A value's bytes in both configurations. It compares equal to a plain byte
/// string when both are that string, and reads as the default bytes.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Encoded {
    pub standard: Vec<u8>,
    pub fixed: Vec<u8>,
}

impl Encoded {
    /// The bytes in `wire`.
    pub fn of(&self, wire: Wire) -> &[u8] {
        match wire {
            Wire::Standard => &self.standard,
            Wire::Fixed => &self.fixed,
        }
    }
}

impl Deref for Encoded {
    type Target = [u8];

    fn deref(&self) -> &[u8] {
        &self.standard
    }
}

impl<const N: usize> PartialEq<[u8; N]> for Encoded {
    fn eq(&self, other: &[u8; N]) -> bool {
        self.standard == other && self.fixed == other
    }
}

impl PartialEq<Vec<u8>> for Encoded {
    fn eq(&self, other: &Vec<u8>) -> bool {
        self.standard == *other && self.fixed == *other
    }
}

/// The expected bytes as a function of the configuration.
pub fn expect(bytes: impl Fn(Wire) -> Vec<u8>) -> Encoded {
    Encoded {
        standard: bytes(Wire::Standard),
        fixed: bytes(Wire::Fixed),
    }
}

/// `value`'s bytes in both configurations.
pub fn encode_both<T: Encode + ?Sized>(value: &T) -> Encoded {
    expect(|wire| wire.encode(value).expect("encode"))
}

/// Encodes `value` in both configurations, checks that `Decode` and
/// `BorrowDecode` both give it back and read every byte, and that no strict
/// prefix of the bytes decodes. Returns the bytes.
pub fn round_trip<T>(value: &T) -> Encoded
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + PartialEq + Debug,
{
    let bytes = encode_both(value);
    assert_eq!(
        wexel::encode_to_vec(value).unwrap(),
        bytes.standard,
        "the default configuration"
    );
    for wire in Wire::BOTH {
        let bytes = bytes.of(wire);
        check_borrow_decode_in(wire, value, bytes);
        let (decoded, read) = wire.decode::<T>(bytes).expect("decode");
        assert_eq!(&decoded, value, "Decode of {bytes:?} in {wire:?}");
        assert_eq!(read, bytes.len(), "Decode of {bytes:?} read {read} bytes in {wire:?}");
        for end in 0..bytes.len() {
            assert!(
                wire.decode::<T>(&bytes[..end]).is_err(),
                "Decode of the prefix {:?} in {wire:?}",
                &bytes[..end]
            );
        }
    }
    bytes
}

/// Checks that `BorrowDecode` gives `value` back from `bytes`, its encoding
/// in the default configuration, reading every byte, and that no strict
/// prefix of the bytes decodes.
pub fn check_borrow_decode<'de, T>(value: &T, bytes: &'de [u8])
where
    T: BorrowDecode<'de, ()> + PartialEq + Debug,
{
    check_borrow_decode_in(Wire::Standard, value, bytes)
}

/// [`check_borrow_decode`] for bytes in the configuration `wire`.
pub fn check_borrow_decode_in<'de, T>(wire: Wire, value: &T, bytes: &'de [u8])
where
    T: BorrowDecode<'de, ()> + PartialEq + Debug,
{
    let (decoded, read) = wire.borrow_decode::<T>(bytes).expect("borrow_decode");
    assert_eq!(&decoded, value, "BorrowDecode of {bytes:?} in {wire:?}");
    assert_eq!(
        read,
        bytes.len(),
        "BorrowDecode of {bytes:?} read {read} bytes in {wire:?}"
    );
    for end in 0..bytes.len() {
        assert!(
            wire.borrow_decode::<T>(&bytes[..end]).is_err(),
            "BorrowDecode of the prefix {:?} in {wire:?}",
            &bytes[..end]
        );
    }
}

/// [`round_trip`] for types that borrow and so are only `BorrowDecode`:
/// encodes the value (given by reference) in both configurations, checks
/// each with [`check_borrow_decode_in`] and gives the bytes. A macro, because
/// the decoded value borrows from bytes made here.
#[macro_export]
macro_rules! borrow_round_trip {
    ($value:expr) => {{
        let value: &_ = $value;
        let bytes = $crate::check::encode_both(value);
        for wire in $crate::check::Wire::BOTH {
            $crate::check::check_borrow_decode_in(wire, value, bytes.of(wire));
        }
        bytes
    }};
}

/// Concatenates byte pieces, for spelling out expected encodings.
pub fn concat(pieces: &[&[u8]]) -> Vec<u8> {
    pieces.concat()
}
