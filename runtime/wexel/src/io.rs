//! Encoding into a `std::io::Write` and decoding from a `std::io::Read`.
//!
//! Both read and write exactly the bytes of the value, one call per part, so
//! an unbuffered file or socket is best wrapped in a `std::io::BufReader` or
//! `std::io::BufWriter`. The slice functions of the crate root are faster
//! where the bytes are in memory anyway.

use core::marker::PhantomData;

use alloc::string::ToString;
use std::io::{ErrorKind, Read, Write};

use crate::config::{Config, ConfigType, DefaultConfig};
use crate::de::Decoder;
use crate::enc::Encoder;
use crate::error::{DecodeError, EncodeError};
use crate::limits::{budget_accounting, Budget, Limits};

/// A decoder that reads from a `std::io::Read`, in the configuration `C`,
/// which enforces [`Limits`].
///
/// A reader does not tell how many bytes it still holds, so length prefixes
/// are checked against the memory limit alone, and what is reserved grows
/// with the bytes that actually arrive.
///
/// ```
/// use wexel::io::ReaderDecoder;
/// use wexel::Decode;
///
/// let bytes = wexel::encode_to_vec(&(1u8, String::from("hi"))).unwrap();
/// let mut decoder = ReaderDecoder::new(&bytes[..], ());
/// assert_eq!(<(u8, String)>::decode(&mut decoder).unwrap(), (1, String::from("hi")));
/// assert_eq!(decoder.bytes_read(), bytes.len());
/// ```
#[derive(Debug)]
pub struct ReaderDecoder<R, Context, C = DefaultConfig> {
    reader: R,
    context: Context,
    bytes_read: usize,
    budget: Budget,
    config: PhantomData<C>,
}

impl<R: Read, Context> ReaderDecoder<R, Context> {
    /// A decoder over `reader`, with the default [`Limits`].
    pub fn new(reader: R, context: Context) -> Self {
        Self::with_limits(reader, context, Limits::new())
    }

    /// A decoder over `reader`, with the given limits.
    ///
    /// ```
    /// use wexel::error::DecodeError;
    /// use wexel::io::ReaderDecoder;
    /// use wexel::{Decode, Limits};
    ///
    /// let bytes = wexel::encode_to_vec("a long text").unwrap();
    /// let mut decoder = ReaderDecoder::with_limits(&bytes[..], (), Limits::new().with_max_memory(4));
    /// assert_eq!(
    ///     String::decode(&mut decoder).unwrap_err(),
    ///     DecodeError::MemoryLimitExceeded { needed: 11, limit: 4 },
    /// );
    /// ```
    pub fn with_limits(reader: R, context: Context, limits: Limits) -> Self {
        Self::with_config(reader, context, limits, DefaultConfig::default())
    }
}

impl<R: Read, Context, C: ConfigType> ReaderDecoder<R, Context, C> {
    /// A decoder over `reader`, with the given limits, that reads the
    /// configuration `C`.
    pub fn with_config(reader: R, context: Context, limits: Limits, config: C) -> Self {
        let _ = config;
        let budget = Budget::new(limits.max_depth(), limits.max_memory_for_reader());
        Self { reader, context, bytes_read: 0, budget, config: PhantomData }
    }

    /// The number of bytes read so far.
    ///
    /// ```
    /// let mut decoder = wexel::io::ReaderDecoder::new(&[1u8, 2, 3][..], ());
    /// <u16 as wexel::Decode<()>>::decode(&mut decoder).unwrap();
    /// assert_eq!(decoder.bytes_read(), 2);
    /// ```
    pub fn bytes_read(&self) -> usize {
        self.bytes_read
    }

    /// Gives the reader and the context value back.
    ///
    /// ```
    /// let decoder = wexel::io::ReaderDecoder::new(&[9u8][..], 'c');
    /// let (reader, context) = decoder.into_parts();
    /// assert_eq!((reader, context), (&[9u8][..], 'c'));
    /// ```
    pub fn into_parts(self) -> (R, Context) {
        (self.reader, self.context)
    }
}

impl<R: Read, Context, C: ConfigType> Decoder for ReaderDecoder<R, Context, C> {
    type Context = Context;
    const CONFIG: Config = C::CONFIG;

    fn context(&mut self) -> &mut Context {
        &mut self.context
    }

    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        let mut filled = 0;
        while filled < buf.len() {
            match self.reader.read(&mut buf[filled..]) {
                Ok(0) => {
                    self.bytes_read += filled;
                    return Err(DecodeError::UnexpectedEnd { additional: buf.len() - filled });
                }
                Ok(n) => filled += n,
                Err(error) if error.kind() == ErrorKind::Interrupted => {}
                Err(error) => {
                    self.bytes_read += filled;
                    return Err(DecodeError::Io { kind: error.kind(), message: error.to_string() });
                }
            }
        }
        self.bytes_read += filled;
        Ok(())
    }

    fn remaining(&self) -> usize {
        usize::MAX
    }

    budget_accounting!();
}

/// An encoder that writes to a `std::io::Write`, in the configuration `C`,
/// and counts the bytes written.
///
/// ```
/// use wexel::io::WriterEncoder;
/// use wexel::Encode;
///
/// let mut output = Vec::new();
/// let mut encoder = WriterEncoder::new(&mut output);
/// 5u32.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.bytes_written(), 4);
/// assert_eq!(output, [5, 0, 0, 0]);
/// ```
#[derive(Debug)]
pub struct WriterEncoder<W, C = DefaultConfig> {
    writer: W,
    bytes_written: usize,
    config: PhantomData<C>,
}

impl<W: Write> WriterEncoder<W> {
    /// An encoder that writes to `writer`, in the default configuration.
    pub fn new(writer: W) -> Self {
        Self::with_config(writer, DefaultConfig::default())
    }
}

impl<W: Write, C: ConfigType> WriterEncoder<W, C> {
    /// An encoder that writes to `writer`, in the configuration `C`.
    pub fn with_config(writer: W, config: C) -> Self {
        let _ = config;
        Self { writer, bytes_written: 0, config: PhantomData }
    }

    /// The number of bytes written so far.
    ///
    /// ```
    /// let encoder = wexel::io::WriterEncoder::new(Vec::new());
    /// assert_eq!(encoder.bytes_written(), 0);
    /// ```
    pub fn bytes_written(&self) -> usize {
        self.bytes_written
    }

    /// Gives the writer back.
    ///
    /// ```
    /// use wexel::enc::Encoder;
    /// let mut encoder = wexel::io::WriterEncoder::new(Vec::new());
    /// encoder.write(b"xy").unwrap();
    /// assert_eq!(encoder.into_inner(), b"xy");
    /// ```
    pub fn into_inner(self) -> W {
        self.writer
    }
}

impl<W: Write, C: ConfigType> Encoder for WriterEncoder<W, C> {
    const CONFIG: Config = C::CONFIG;

    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.writer
            .write_all(bytes)
            .map_err(|error| EncodeError::Io { kind: error.kind(), message: error.to_string() })?;
        self.bytes_written += bytes.len();
        Ok(())
    }
}
