//! Encoding into a `std::io::Write` and decoding from a `std::io::Read`.
//!
//! Both read and write exactly the bytes of the value, one call per part, so
//! an unbuffered file or socket is best wrapped in a `std::io::BufReader` or
//! `std::io::BufWriter`. The slice functions of the crate root are faster
//! where the bytes are in memory anyway.
//!
//! A stream of values, one after the other, is read with
//! [`ReaderDecoder::values`] (or [`ReaderDecoder::next_value`]), which tells
//! a stream that ends between two values from one cut inside a value:
//!
//! ```
//! use wexel::error::DecodeError;
//! use wexel::io::ReaderDecoder;
//!
//! let mut log = Vec::new();
//! for entry in ["start", "stop"] {
//!     wexel::encode_into_std_write(&(entry, 7u8), &mut log).unwrap();
//! }
//! let entries: Result<Vec<(String, u8)>, _> = ReaderDecoder::new(&log[..], ()).values().collect();
//! assert_eq!(entries.unwrap(), [(String::from("start"), 7), (String::from("stop"), 7)]);
//!
//! // Cut inside the second value: the iterator gives the error, then ends.
//! let mut values = ReaderDecoder::new(&log[..log.len() - 1], ()).values::<(String, u8)>();
//! assert!(values.next().unwrap().is_ok());
//! assert_eq!(values.next().unwrap(), Err(DecodeError::UnexpectedEnd { additional: 1 }));
//! assert!(values.next().is_none());
//! ```

use core::marker::PhantomData;

use alloc::string::ToString;
use std::io::{ErrorKind, Read, Write};

use crate::config::{Config, ConfigType, DefaultConfig};
use crate::de::{Decode, Decoder};
use crate::enc::{write_in_batches, Encode, Encoder};
use crate::error::{DecodeError, EncodeError};
use crate::limits::{budget_accounting, Budget, Limits};

/// A decoder that reads from a `std::io::Read`, in the configuration `C`,
/// which enforces [`Limits`].
///
/// A reader does not tell how many bytes it still holds, so length prefixes
/// are checked against the memory limit alone, and what is reserved grows
/// with the bytes that actually arrive. [`decode_value`](Self::decode_value),
/// [`next_value`](Self::next_value) and [`values`](Self::values) give each
/// value the whole memory limit; decoding many values through
/// [`Decode::decode`] on one decoder counts them all against one limit.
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
    /// A byte read ahead by `next_value` to see whether a value follows.
    peeked: Option<u8>,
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
        let budget = Budget::new(&limits, limits.max_memory_for_reader());
        Self {
            reader,
            context,
            bytes_read: 0,
            peeked: None,
            budget,
            config: PhantomData,
        }
    }

    /// Decodes the next value, with the limits counted for it alone.
    ///
    /// ```
    /// use wexel::io::ReaderDecoder;
    /// use wexel::Limits;
    ///
    /// // Each value may take the whole limit.
    /// let bytes = [wexel::encode_to_vec("abc").unwrap(), wexel::encode_to_vec("def").unwrap()].concat();
    /// let mut decoder = ReaderDecoder::with_limits(&bytes[..], (), Limits::new().with_max_memory(3));
    /// assert_eq!(decoder.decode_value::<String>().unwrap(), "abc");
    /// assert_eq!(decoder.decode_value::<String>().unwrap(), "def");
    /// ```
    pub fn decode_value<T: Decode<Context>>(&mut self) -> Result<T, DecodeError> {
        self.budget.restart();
        T::decode(self)
    }

    /// Decodes the next value, or gives `None` when the reader ends before
    /// its first byte: the end of a stream of values. A reader that ends
    /// after some of the value's bytes is [`DecodeError::UnexpectedEnd`]. The
    /// limits are counted for the value alone.
    ///
    /// A type whose encoding can be empty (such as `()`) cannot be read this
    /// way: such values have no byte whose absence would end the stream.
    ///
    /// ```
    /// use wexel::error::DecodeError;
    /// use wexel::io::ReaderDecoder;
    ///
    /// let bytes = wexel::encode_to_vec(&(1u16, 300u16)).unwrap();
    /// let mut decoder = ReaderDecoder::new(&bytes[..], ());
    /// assert_eq!(decoder.next_value::<u16>(), Ok(Some(1)));
    /// assert_eq!(decoder.next_value::<u16>(), Ok(Some(300)));
    /// assert_eq!(decoder.next_value::<u16>(), Ok(None));
    ///
    /// let mut cut = ReaderDecoder::new(&bytes[..2], ());
    /// assert_eq!(cut.next_value::<u16>(), Ok(Some(1)));
    /// assert_eq!(cut.next_value::<u16>(), Err(DecodeError::UnexpectedEnd { additional: 1 }));
    /// ```
    pub fn next_value<T: Decode<Context>>(&mut self) -> Result<Option<T>, DecodeError> {
        if self.peeked.is_none() {
            let mut byte = [0u8];
            match self.fill(&mut byte) {
                Ok(0) => return Ok(None),
                Ok(_) => self.peeked = Some(byte[0]),
                Err(error) => return Err(error),
            }
            // The byte counts once it is read for the value.
            self.bytes_read -= 1;
        }
        self.decode_value().map(Some)
    }

    /// The values of the stream, one after the other, until the reader ends
    /// between two of them (see [`next_value`](Self::next_value)); after an
    /// error, the iterator ends.
    ///
    /// ```
    /// let mut bytes = Vec::new();
    /// for word in ["one", "two", "three"] {
    ///     wexel::encode_into_std_write(word, &mut bytes).unwrap();
    /// }
    /// let words: Vec<String> = wexel::io::ReaderDecoder::new(&bytes[..], ()).values().map(Result::unwrap).collect();
    /// assert_eq!(words, ["one", "two", "three"]);
    /// ```
    pub fn values<T: Decode<Context>>(self) -> Values<R, Context, T, C> {
        Values {
            decoder: Some(self),
            values: PhantomData,
        }
    }

    /// Fills `buf` from the peeked byte and the reader; returns the bytes
    /// filled, fewer than asked only when the reader ended.
    fn fill(&mut self, buf: &mut [u8]) -> Result<usize, DecodeError> {
        let mut filled = 0;
        if let (Some(byte), Some(first)) = (self.peeked, buf.first_mut()) {
            *first = byte;
            self.peeked = None;
            filled = 1;
        }
        while filled < buf.len() {
            match self.reader.read(&mut buf[filled..]) {
                Ok(0) => break,
                Ok(n) => filled += n,
                Err(error) if error.kind() == ErrorKind::Interrupted => {}
                Err(error) => {
                    self.bytes_read += filled;
                    return Err(DecodeError::Io {
                        kind: error.kind(),
                        message: error.to_string(),
                    });
                }
            }
        }
        self.bytes_read += filled;
        Ok(filled)
    }

    /// The number of bytes read so far.
    ///
    /// ```
    /// let mut decoder = wexel::io::ReaderDecoder::new(&[1u8, 2, 3][..], ());
    /// <u16 as wexel::Decode<()>>::decode(&mut decoder).unwrap();
    /// assert_eq!(decoder.bytes_read(), 1);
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
        let filled = self.fill(buf)?;
        if filled < buf.len() {
            return Err(DecodeError::UnexpectedEnd {
                additional: buf.len() - filled,
            });
        }
        Ok(())
    }

    fn remaining(&self) -> usize {
        usize::MAX
    }

    budget_accounting!();
}

/// The values of a stream: the iterator of [`ReaderDecoder::values`].
#[derive(Debug)]
pub struct Values<R, Context, T, C = DefaultConfig> {
    /// The decoder, until the stream ends or fails.
    decoder: Option<ReaderDecoder<R, Context, C>>,
    values: PhantomData<fn() -> T>,
}

impl<R, Context, T, C> Values<R, Context, T, C> {
    /// The decoder, unless the stream has ended or failed.
    pub fn decoder(&self) -> Option<&ReaderDecoder<R, Context, C>> {
        self.decoder.as_ref()
    }
}

impl<R: Read, Context, T: Decode<Context>, C: ConfigType> Iterator for Values<R, Context, T, C> {
    type Item = Result<T, DecodeError>;

    fn next(&mut self) -> Option<Self::Item> {
        let result = self.decoder.as_mut()?.next_value().transpose();
        if !matches!(result, Some(Ok(_))) {
            self.decoder = None;
        }
        result
    }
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
/// 500u32.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.bytes_written(), 2);
/// assert_eq!(output, [0xf1, 4]);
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
        Self {
            writer,
            bytes_written: 0,
            config: PhantomData,
        }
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
        self.writer.write_all(bytes).map_err(|error| EncodeError::Io {
            kind: error.kind(),
            message: error.to_string(),
        })?;
        self.bytes_written += bytes.len();
        Ok(())
    }
    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.write(bytes)
    }

    /// The values are written a buffer at a time: a call to the writer per
    /// value would cost far more.
    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        write_in_batches(self, values, |_| true)
    }
}
