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
#[derive(Debug, Default)]
pub struct VecEncoder {
    bytes: Vec<u8>,
}

impl VecEncoder {
    /// An encoder with an empty output.
    pub fn new() -> Self {
        Self::default()
    }

    /// The bytes written so far.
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

/// Writes a length prefix: a `u64`, little-endian.
pub(crate) fn encode_len<E: Encoder>(len: usize, encoder: &mut E) -> Result<(), EncodeError> {
    encoder.write(&(len as u64).to_le_bytes())
}
