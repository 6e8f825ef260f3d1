//! Encoding: the [`Encode`] trait and the [`Encoder`] that collects the bytes.

use core::marker::PhantomData;

use alloc::vec::Vec;

use crate::config::{Config, ConfigType, DefaultConfig};
use crate::error::EncodeError;
use crate::int::Int;

/// A type that can be written in the wexel format.
#[cfg_attr(
    not(feature = "std"),
    diagnostic::on_unimplemented(
        note = "`HashMap`, `HashSet`, `SystemTime`, paths, OS strings, `Mutex` and `RwLock` have their impls with the `std` feature of `wexel` only"
    )
)]
pub trait Encode {
    /// Writes `self` to `encoder`.
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError>;

    /// Writes the elements of a sequence in order, as `encode` writes each
    /// of them: the impls of slices, arrays, vectors and the other
    /// sequences hand their elements over here. The default writes the
    /// values that [`put`](Self::put) stores in bulk, through an encoder
    /// that takes them so ([`Encoder::write_each`]), and the others one by
    /// one; the bytes are written as one part. Not part of the public
    /// interface.
    #[doc(hidden)]
    #[inline]
    fn encode_slice<E: Encoder>(values: &[Self], encoder: &mut E) -> Result<(), EncodeError>
    where
        Self: Sized,
    {
        encode_each(values.iter(), encoder)
    }

    /// The most bytes [`put`](Self::put) stores for a value, in any
    /// configuration; 0 for a type whose values it does not store (the
    /// default). Not part of the public interface.
    #[doc(hidden)]
    const PUT_MAX: usize = 0;

    /// Stores the bytes `encode` writes for `self` into an encoder of type
    /// `E` at the front of `out`, and gives their number; `None` when `out`
    /// holds fewer than [`PUT_MAX`](Self::PUT_MAX) bytes, or for a type
    /// that does not store its values (the default), which leaves the value
    /// to `encode`. The bytes of `out` past those given, up to `PUT_MAX`,
    /// may be overwritten. Not part of the public interface.
    #[doc(hidden)]
    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        let _ = out;
        None
    }
}

/// The bytes of the buffer in which a sequence's elements are stored before
/// they are written: a type whose values take more is written one by one.
pub(crate) const BATCH: usize = 256;

/// Writes the values `values` yields, as their `encode` one by one would:
/// through [`Encoder::write_each`] when the type stores its values (see
/// [`Encode::put`]), else one by one, in a loop of its own so that it stays
/// what it was for every other type.
#[inline]
pub(crate) fn encode_each<T: Encode, E: Encoder>(
    mut values: impl Iterator<Item = T>,
    encoder: &mut E,
) -> Result<(), EncodeError> {
    if T::PUT_MAX != 0 && T::PUT_MAX <= BATCH {
        encode_in_bulk(&mut values, encoder)
    } else {
        values.try_for_each(|value| value.encode(encoder))
    }
}

/// [`encode_each`] in bulk: the encoder stores the values it takes, and
/// each one it leaves is written by its `encode`.
#[inline]
fn encode_in_bulk<T: Encode, E: Encoder>(
    values: &mut impl Iterator<Item = T>,
    encoder: &mut E,
) -> Result<(), EncodeError> {
    while let Some(refused) = encoder.write_each(values)? {
        refused.encode(encoder)?;
    }
    Ok(())
}

/// What [`put_batch`] stopped at.
pub(crate) enum Batch<T> {
    /// The buffer has no room for another value; more may follow.
    Full,
    /// The values are done.
    Done,
    /// `put` refused this value, which is left to its `encode`.
    Refused(T),
}

/// Stores values from `values` into `batch` as an encoder of type `E`
/// writes them, with the position in a local, until the buffer has no room
/// for another value's longest encoding, the values are done, or `put`
/// refuses one; gives the number of bytes stored and why it stopped.
#[inline(always)]
pub(crate) fn put_batch<T: Encode, E: Encoder + ?Sized>(
    values: &mut impl Iterator<Item = T>,
    batch: &mut [u8; BATCH],
) -> (usize, Batch<T>) {
    let mut used = 0;
    // Room for the longest value while `used` is at most this.
    let last_start = BATCH.saturating_sub(T::PUT_MAX);
    while used <= last_start {
        let Some(value) = values.next() else {
            return (used, Batch::Done);
        };
        match value.put::<E>(batch.get_mut(used..).unwrap_or_default()) {
            Some(len) => used += len,
            None => return (used, Batch::Refused(value)),
        }
    }
    (used, Batch::Full)
}

/// [`Encoder::write_each`] through a buffer on the stack: each batch of
/// values stored by [`put_batch`] is written as one part while `room`
/// says that the encoder takes the next one so.
#[inline(always)]
pub(crate) fn write_in_batches<T: Encode, E: Encoder + ?Sized>(
    encoder: &mut E,
    values: &mut impl Iterator<Item = T>,
    room: impl Fn(&E) -> bool,
) -> Result<Option<T>, EncodeError> {
    let mut batch = [0u8; BATCH];
    while room(encoder) {
        let (used, stop) = put_batch::<T, E>(values, &mut batch);
        encoder.write(batch.get(..used).unwrap_or_default())?;
        match stop {
            Batch::Full => {}
            Batch::Done => return Ok(None),
            Batch::Refused(value) => return Ok(Some(value)),
        }
    }
    Ok(values.next())
}

/// The destination of encoded bytes, with the format's configuration.
///
/// An encoder written outside the runtime needs only [`write`](Self::write);
/// it writes the default configuration unless it sets [`CONFIG`](Self::CONFIG).
pub trait Encoder {
    /// The configuration the impls write: how integers are encoded, in which
    /// byte order. A constant, so that the impls' branches on it cost nothing.
    const CONFIG: Config = <DefaultConfig as ConfigType>::CONFIG;

    /// Appends `bytes` to the output.
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError>;

    /// Appends one byte; the provided method calls [`write`](Self::write).
    #[inline]
    fn write_byte(&mut self, byte: u8) -> Result<(), EncodeError> {
        self.write(&[byte])
    }

    /// Appends the first `len` bytes of `bytes` (`len` is at most `N`): how
    /// variable-length integers are written. The provided method calls
    /// [`write`](Self::write); an encoder into memory can copy all `N` bytes,
    /// a copy of a size known at compile time, and keep `len` of them.
    #[inline]
    fn write_prefix<const N: usize>(&mut self, bytes: &[u8; N], len: usize) -> Result<(), EncodeError> {
        self.write(&bytes[..len.min(N)])
    }

    /// Appends the bytes of a byte sequence (a `[u8]`, a `Vec<u8>`, ...),
    /// whose `encode` would write each with [`write_byte`](Self::write_byte).
    /// The provided method does that; the runtime's encoders take them as
    /// one part. Not part of the public interface.
    #[doc(hidden)]
    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        bytes.iter().try_for_each(|&byte| self.write_byte(byte))
    }

    /// Writes values of a type that [`Encode::put`] stores in at most
    /// `BATCH` bytes each, from `values`, as their `encode` would, and
    /// stops at a value it leaves to the caller, which it gives back: the
    /// caller encodes that one and calls again. `None` once `values` is
    /// done. The provided method leaves every value to the caller, so that
    /// an encoder written outside the runtime sees every part one by one;
    /// the runtime's encoders store them in a buffer and write it as one
    /// part. Not part of the public interface.
    #[doc(hidden)]
    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        Ok(values.next())
    }
}

impl<E: Encoder + ?Sized> Encoder for &mut E {
    const CONFIG: Config = E::CONFIG;

    #[inline]
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        (**self).write(bytes)
    }

    #[inline]
    fn write_byte(&mut self, byte: u8) -> Result<(), EncodeError> {
        (**self).write_byte(byte)
    }

    #[inline]
    fn write_prefix<const N: usize>(&mut self, bytes: &[u8; N], len: usize) -> Result<(), EncodeError> {
        (**self).write_prefix(bytes, len)
    }

    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        (**self).write_bytes(bytes)
    }

    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        (**self).write_each(values)
    }
}

/// An encoder that appends to a `Vec<u8>`, in the configuration `C`; it
/// never fails.
///
/// ```
/// use wexel::config::FixedWidth;
/// use wexel::enc::VecEncoder;
/// use wexel::Encode;
///
/// let mut encoder = VecEncoder::new();
/// 7u16.encode(&mut encoder).unwrap();
/// true.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.into_bytes(), [7, 1]);
///
/// let mut encoder = VecEncoder::with_config(Vec::new(), FixedWidth);
/// 7u16.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.into_bytes(), [7, 0]);
/// ```
#[derive(Debug, Default)]
pub struct VecEncoder<C = DefaultConfig> {
    bytes: Vec<u8>,
    config: PhantomData<C>,
}

impl VecEncoder {
    /// An encoder with an empty output, in the default configuration.
    ///
    /// ```
    /// assert!(wexel::enc::VecEncoder::new().into_bytes().is_empty());
    /// ```
    pub fn new() -> Self {
        Self::with_config(Vec::new(), DefaultConfig::default())
    }
}

impl<C: ConfigType> VecEncoder<C> {
    /// An encoder in the configuration `C` that appends to `bytes`.
    ///
    /// ```
    /// use wexel::config::Standard;
    /// use wexel::Encode;
    ///
    /// let mut encoder = wexel::enc::VecEncoder::with_config(vec![9], Standard);
    /// 1000u32.encode(&mut encoder).unwrap();
    /// assert_eq!(encoder.into_bytes(), [9, 0xf2, 0xf8]);
    /// ```
    pub fn with_config(bytes: Vec<u8>, config: C) -> Self {
        let _ = config;
        Self {
            bytes,
            config: PhantomData,
        }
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

impl<C: ConfigType> Encoder for VecEncoder<C> {
    const CONFIG: Config = C::CONFIG;

    #[inline]
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.bytes.extend_from_slice(bytes);
        Ok(())
    }

    #[inline]
    fn write_byte(&mut self, byte: u8) -> Result<(), EncodeError> {
        self.bytes.push(byte);
        Ok(())
    }

    #[inline]
    fn write_prefix<const N: usize>(&mut self, bytes: &[u8; N], len: usize) -> Result<(), EncodeError> {
        let end = self.bytes.len() + len.min(N);
        self.bytes.extend_from_slice(bytes);
        self.bytes.truncate(end);
        Ok(())
    }

    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.bytes.extend_from_slice(bytes);
        Ok(())
    }

    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        write_in_batches(self, values, |_| true)
    }
}

/// An encoder that writes into a byte slice, in the configuration `C`.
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
/// 0x1234u16.encode(&mut encoder).unwrap();
/// assert_eq!(encoder.finish(), Ok(3));
/// assert_eq!(buffer[..3], [0xf8, 0x34, 0x12]);
/// ```
#[derive(Debug)]
pub struct SliceEncoder<'a, C = DefaultConfig> {
    /// The part of the output not written yet; empty once a part did not fit,
    /// so that nothing after it is written.
    rest: &'a mut [u8],
    /// The output's length.
    capacity: usize,
    /// Zero while every part fitted; then the length of the whole encoding
    /// so far.
    needed: usize,
    config: PhantomData<C>,
}

impl<'a> SliceEncoder<'a> {
    /// An encoder that writes from the start of `output`, in the default configuration.
    pub fn new(output: &'a mut [u8]) -> Self {
        Self::with_config(output, DefaultConfig::default())
    }
}

impl<'a, C: ConfigType> SliceEncoder<'a, C> {
    /// An encoder that writes from the start of `output`, in the configuration `C`.
    pub fn with_config(output: &'a mut [u8], config: C) -> Self {
        let _ = config;
        Self {
            capacity: output.len(),
            rest: output,
            needed: 0,
            config: PhantomData,
        }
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
        if self.needed != 0 {
            return Err(EncodeError::OutputTooShort {
                needed: self.needed,
                capacity: self.capacity,
            });
        }
        Ok(self.capacity - self.rest.len())
    }

    /// Counts `len` bytes that did not fit, and empties the rest of the
    /// output: nothing more is written after them, so that the output holds
    /// a prefix of the encoding.
    #[cold]
    fn overflow(&mut self, len: usize) {
        let so_far = if self.needed == 0 {
            self.capacity - self.rest.len()
        } else {
            self.needed
        };
        self.needed = so_far.saturating_add(len);
        self.rest = &mut [];
    }

    /// Writes the bytes of `bytes` that fit, and counts the others as
    /// [`overflow`](Self::overflow) does.
    #[cold]
    fn overflow_bytes(&mut self, bytes: &[u8]) {
        let fit = self.rest.len().min(bytes.len());
        if let (Some(target), Some(source)) = (self.rest.get_mut(..fit), bytes.get(..fit)) {
            target.copy_from_slice(source);
        }
        self.advance(fit);
        self.overflow(bytes.len() - fit);
    }

    /// Moves the start of the rest of the output `len` bytes on, past bytes
    /// just written.
    #[inline(always)]
    fn advance(&mut self, len: usize) {
        let rest = core::mem::take(&mut self.rest);
        self.rest = rest.get_mut(len..).unwrap_or_default();
    }
}

/// Copies `source` into `target`, of the same length: up to 16 bytes as two
/// overlapping copies of a fixed size (the first and the last 8, 4 or 2
/// bytes), with no call to `memcpy`, and no byte written past `target`.
/// Short strings are the common case, and a call costs more than the copy.
#[inline(always)]
fn copy_short(target: &mut [u8], source: &[u8]) {
    let len = source.len();
    // The callers pass equal lengths; saying so lets the compiler drop the
    // bounds checks below.
    if target.len() != len {
        return;
    }
    if len > 16 {
        target.copy_from_slice(source);
    } else if len >= 8 {
        target[..8].copy_from_slice(&source[..8]);
        target[len - 8..].copy_from_slice(&source[len - 8..]);
    } else if len >= 4 {
        target[..4].copy_from_slice(&source[..4]);
        target[len - 4..].copy_from_slice(&source[len - 4..]);
    } else if len >= 2 {
        target[..2].copy_from_slice(&source[..2]);
        target[len - 2..].copy_from_slice(&source[len - 2..]);
    } else if len == 1 {
        target[0] = source[0];
    }
}

/// Writes the first `target.len()` (at most 8) of `word`'s little-endian
/// bytes, in at most two overlapping stores of a fixed size taken from the
/// word itself: reading them back from memory, just after the word was
/// stored there byte by byte, would stall.
#[inline(always)]
fn copy_from_word(target: &mut [u8], word: u64) {
    let len = target.len();
    if len >= 8 {
        if let Some(head) = target.first_chunk_mut::<8>() {
            *head = word.to_le_bytes();
        }
    } else if len >= 4 {
        target[..4].copy_from_slice(&(word as u32).to_le_bytes());
        target[len - 4..].copy_from_slice(&((word >> (8 * (len - 4))) as u32).to_le_bytes());
    } else if len >= 2 {
        target[..2].copy_from_slice(&(word as u16).to_le_bytes());
        target[len - 2..].copy_from_slice(&((word >> (8 * (len - 2))) as u16).to_le_bytes());
    } else if len == 1 {
        target[0] = word as u8;
    }
}

impl<C: ConfigType> Encoder for SliceEncoder<'_, C> {
    const CONFIG: Config = C::CONFIG;

    #[inline]
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        match self.rest.get_mut(..bytes.len()) {
            Some(target) => {
                copy_short(target, bytes);
                self.advance(bytes.len());
            }
            None => self.overflow(bytes.len()),
        }
        Ok(())
    }

    #[inline]
    fn write_byte(&mut self, byte: u8) -> Result<(), EncodeError> {
        // Only an empty rest lacks room for a byte, so it is taken whole.
        match core::mem::take(&mut self.rest).split_first_mut() {
            Some((target, rest)) => {
                *target = byte;
                self.rest = rest;
            }
            None => self.overflow(1),
        }
        Ok(())
    }

    /// The first byte on its own, then the rest in at most two stores of a
    /// fixed size: for a variable-length integer, from the payload's word in
    /// a register. No byte past the first `len` is written.
    #[inline]
    fn write_prefix<const N: usize>(&mut self, bytes: &[u8; N], len: usize) -> Result<(), EncodeError> {
        let len = len.min(N);
        match self.rest.get_mut(..len) {
            Some(target) => {
                if let (Some((first, target_tail)), Some((&byte, tail))) =
                    (target.split_first_mut(), bytes.split_first())
                {
                    *first = byte;
                    match tail.first_chunk::<8>() {
                        Some(word) if target_tail.len() <= 8 => {
                            copy_from_word(target_tail, u64::from_le_bytes(*word));
                        }
                        _ => copy_short(target_tail, &tail[..target_tail.len()]),
                    }
                }
                self.advance(len);
            }
            None => self.overflow(len),
        }
        Ok(())
    }

    /// As many bytes as fit, as writing them one by one would leave them.
    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        match self.rest.get_mut(..bytes.len()) {
            Some(target) => {
                copy_short(target, bytes);
                self.advance(bytes.len());
            }
            None => self.overflow_bytes(bytes),
        }
        Ok(())
    }

    /// A batch is taken only where the rest of the output surely holds it,
    /// so that an output too short holds what writing the values one by
    /// one leaves in it.
    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        write_in_batches(self, values, |encoder| encoder.rest.len() >= BATCH)
    }
}

/// An encoder that writes nothing and counts the bytes of the encoding, in
/// the configuration `C`: the length a value takes, for framing or to size a
/// buffer ([`encoded_size`](crate::encoded_size) runs it).
///
/// ```
/// use wexel::enc::SizeEncoder;
/// use wexel::Encode;
///
/// let mut counter = SizeEncoder::new();
/// (5u64, "four").encode(&mut counter).unwrap();
/// assert_eq!(counter.size(), 6);
/// ```
#[derive(Debug, Default)]
pub struct SizeEncoder<C = DefaultConfig> {
    size: usize,
    config: PhantomData<C>,
}

impl SizeEncoder {
    /// A count of zero, in the default configuration.
    pub fn new() -> Self {
        Self::with_config(DefaultConfig::default())
    }
}

impl<C: ConfigType> SizeEncoder<C> {
    /// A count of zero, in the configuration `C`.
    pub fn with_config(config: C) -> Self {
        let _ = config;
        Self {
            size: 0,
            config: PhantomData,
        }
    }

    /// The bytes counted so far.
    pub fn size(&self) -> usize {
        self.size
    }
}

impl<C: ConfigType> Encoder for SizeEncoder<C> {
    const CONFIG: Config = C::CONFIG;

    #[inline]
    fn write(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.size = self.size.saturating_add(bytes.len());
        Ok(())
    }

    #[inline]
    fn write_byte(&mut self, _byte: u8) -> Result<(), EncodeError> {
        self.size = self.size.saturating_add(1);
        Ok(())
    }

    #[inline]
    fn write_prefix<const N: usize>(&mut self, _bytes: &[u8; N], len: usize) -> Result<(), EncodeError> {
        self.size = self.size.saturating_add(len.min(N));
        Ok(())
    }

    #[inline]
    fn write_bytes(&mut self, bytes: &[u8]) -> Result<(), EncodeError> {
        self.write(bytes)
    }

    /// Each value is stored at the front of one scratch buffer, which is
    /// never read: only the lengths count.
    #[inline]
    fn write_each<T: Encode, I: Iterator<Item = T>>(&mut self, values: &mut I) -> Result<Option<T>, EncodeError> {
        let mut scratch = [0u8; BATCH];
        for value in values.by_ref() {
            match value.put::<Self>(&mut scratch) {
                Some(len) => self.size = self.size.saturating_add(len),
                None => return Ok(Some(value)),
            }
        }
        Ok(None)
    }
}

/// Writes a length prefix: a `usize` in the encoder's configuration (a
/// variable-length integer, or a fixed `u64`).
#[inline]
pub(crate) fn encode_len<E: Encoder + ?Sized>(len: usize, encoder: &mut E) -> Result<(), EncodeError> {
    len.write(encoder)
}
