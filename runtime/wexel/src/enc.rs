//! Encoding: the [`Encode`] trait and the [`Encoder`] that collects the bytes.

use alloc::vec::Vec;

use crate::error::EncodeError;

/// A type that can be written in the wexel format.
pub trait Encode {
    /// Writes `self` to `encoder`.
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError>;
}

/// The destination of encoded bytes.
pub trait Encoder {
    /// Appends `bytes` to the output.
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError>;
}

impl<E: Encoder + ?Sized> Encoder for &mut E {
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        (**self).write(bytes)
    }
}

/// An encoder that appends to a `Vec<u8>`; it never fails.
///
/// ```
/// use wexel::enc::VecEncoder;
/// use wexel::Encode;
///
/// let mut encoder = VecEncoder::new();
/// 7u16.encode(&mut encoder).unwrap();
/// true.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.into_bytes(), [7, 0, 1]);
/// ```
#[derive(Debug, Default)]
pub struct VecEncoder {
    bytes: Vec<u8>,
}

impl VecEncoder {
    /// An encoder with an empty output.
    ///
    /// ```
    /// assert!(wexel::enc::VecEncoder::new().into_bytes().is_empty());
    /// ```
    pub fn new() -> Self {
        Self::default()
    }

    /// The bytes written so far.
    ///
    /// ```
    /// use wexel::enc::{Encoder, VecEncoder};
    /// let mut encoder = VecEncoder::new();
    /// encoder.write(b"ab").unwrap();
    /// assert_eq!(encoder.into_bytes(), b"ab");
    /// ```
    pub fn into_bytes(self) -> Vec<u8> {
        self.bytes
    }
}

impl Encoder for VecEncoder {
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.bytes.extend_from_slice(bytes);
        Ok(())
    }
}

/// An encoder that writes into a byte slice.
///
/// When the slice is too short it keeps counting the bytes that do not fit,
/// without writing them, so that [`finish`](Self::finish) can report the
/// length the whole encoding takes.
///
/// ```
/// use wexel::enc::SliceEncoder;
/// use wexel::Encode;
///
/// let mut buffer = [0u8; 4];
/// let mut encoder = SliceEncoder::new(&mut buffer);
/// 0x0102u16.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.finish(), Ok(2));
/// assert_eq!(buffer[..2], [2, 1]);
/// ```
#[derive(Debug)]
pub struct SliceEncoder<'a> {
    /// The part of the output not written yet.
    rest: &'a mut [u8],
    capacity: usize,
    needed: usize,
}

impl<'a> SliceEncoder<'a> {
    /// An encoder that writes from the start of `output`.
    pub fn new(output: &'a mut [u8]) -> Self {
        Self { capacity: output.len(), rest: output, needed: 0 }
    }

    /// The number of bytes written, or [`EncodeError::OutputTooShort`] with
    /// the length of the whole encoding when it did not fit. The bytes of
    /// the output past those that fitted are left as they were.
    ///
    /// ```
    /// use wexel::enc::{Encoder, SliceEncoder};
    /// use wexel::error::EncodeError;
    ///
    /// let mut buffer = [0u8; 2];
    /// let mut encoder = SliceEncoder::new(&mut buffer);
    /// encoder.write(&[1, 2, 3]).unwrap();
    /// assert_eq!(encoder.finish(), Err(EncodeError::OutputTooShort { needed: 3, capacity: 2 }));
    /// ```
    pub fn finish(self) -> Result<usize, EncodeError> {
        if self.needed > self.capacity {
            return Err(EncodeError::OutputTooShort { needed: self.needed, capacity: self.capacity });
        }
        Ok(self.needed)
    }
}

impl Encoder for SliceEncoder<'_> {
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        if bytes.len() <= self.rest.len() && self.needed <= self.capacity {
            let (head, tail) = core::mem::take(&mut self.rest).split_at_mut(bytes.len());
            head.copy_from_slice(bytes);
            self.rest = tail;
        } else {
            // Nothing more is written once a part does not fit, so that the
            // output holds a prefix of the encoding.
            self.rest = &mut [];
        }
        self.needed = self.needed.saturating_add(bytes.len());
        Ok(())
    }
}

/// Writes a length prefix: a `u64`, little-endian.
pub(crate) fn encode_len<E: Encoder>(len: usize, encoder: &mut E) -> Result<(), EncodeError> {
    encoder.write(&(len as u64).to_le_bytes())
}
