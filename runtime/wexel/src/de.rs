//! Decoding: the [`Decode`] and [`BorrowDecode`] traits and the decoders they read from.
//!
//! Every decoder carries a context value of its associated type
//! [`Decoder::Context`]; impls that need outside information (an interner, a
//! version, an arena) reach it through [`Decoder::context`], and impls that do
//! not are written for every context type.

use core::marker::PhantomData;

use alloc::vec::Vec;

use crate::config::{Config, ConfigType, DefaultConfig};
use crate::error::DecodeError;
use crate::int::{read_length, Int};
use crate::limits::{budget_accounting, Budget, Limits};
pub use crate::std_types::BorrowDecodeCow;

/// A type that can be read from the wexel format into a value that owns its data.
///
/// `Context` is the type of the decoder's context value; an impl that does not
/// look at the context is written for every `Context`.
#[cfg_attr(
    feature = "std",
    diagnostic::on_unimplemented(
        note = "a type that borrows from the input, such as `&str` or `&[u8]`, is `BorrowDecode` only: derive `BorrowDecode`, not `Decode`, on a type that holds one, and read it with `wexel::borrow_decode_from_slice`"
    )
)]
#[cfg_attr(
    not(feature = "std"),
    diagnostic::on_unimplemented(
        note = "a type that borrows from the input, such as `&str` or `&[u8]`, is `BorrowDecode` only: derive `BorrowDecode`, not `Decode`, on a type that holds one, and read it with `wexel::borrow_decode_from_slice`",
        note = "`HashMap`, `HashSet`, `SystemTime`, paths, OS strings, `Mutex` and `RwLock` have their impls with the `std` feature of `wexel` only"
    )
)]
pub trait Decode<Context>: Sized {
    /// Reads one value from `decoder`.
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError>;

    /// Reads values into `elements` until it holds `count`, for which its
    /// capacity has room: how a sequence reads its elements when
    /// [`PARSES_FROM_BYTES`](Self::PARSES_FROM_BYTES), so that they are read
    /// many at once (the numbers override it further). The result is what reading
    /// them one by one with [`decode`](Self::decode) gives; on an error the
    /// values before the one that failed stay, so that `elements.len()` is
    /// its index. Not part of the public interface.
    #[doc(hidden)]
    #[inline]
    fn decode_extend<D: Decoder<Context = Context>>(
        decoder: &mut D,
        elements: &mut Vec<Self>,
        count: usize,
    ) -> Result<(), DecodeError> {
        if Self::PARSES_FROM_BYTES {
            return parse_many(decoder, elements, count, Self::parse_from_bytes::<D>, Self::decode);
        }
        while elements.len() < count {
            elements.push(Self::decode(decoder)?);
        }
        Ok(())
    }

    /// Whether [`parse_from_bytes`](Self::parse_from_bytes) reads values:
    /// true for the numbers, `bool`, `char`, and options and tuples of such
    /// types. Not
    /// part of the public interface.
    #[doc(hidden)]
    const PARSES_FROM_BYTES: bool = false;

    /// The value at the front of `bytes` and the number of bytes it takes,
    /// as `decode` reads it from a decoder of type `D`, when `bytes` holds a
    /// valid one whole; `None` otherwise, which leaves it to `decode`. A
    /// sequence reads such values from its decoder's buffer with the
    /// position in a local. Not part of the public interface.
    #[doc(hidden)]
    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        let _ = bytes;
        None
    }
}

/// A type that can be read from the wexel format into a value that may borrow
/// from the input, which lives for `'de`.
///
/// Every `Decode` type of the runtime is also `BorrowDecode`; borrowing types
/// such as `&'de str` are only `BorrowDecode`. The `Decode` derive writes both
/// impls. A hand-written `Decode` impl needs a `BorrowDecode` twin for its
/// type to be a field of a borrowing type; the twin can call `Decode::decode`,
/// since every `BorrowDecoder` is a `Decoder`.
#[cfg_attr(
    not(feature = "std"),
    diagnostic::on_unimplemented(
        note = "`HashMap`, `HashSet`, `SystemTime`, paths, OS strings, `Mutex` and `RwLock` have their impls with the `std` feature of `wexel` only"
    )
)]
pub trait BorrowDecode<'de, Context>: Sized {
    /// Reads one value from `decoder`.
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError>;

    /// [`Decode::decode_extend`] for [`borrow_decode`](Self::borrow_decode).
    /// Not part of the public interface.
    #[doc(hidden)]
    #[inline]
    fn borrow_decode_extend<D: BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
        elements: &mut Vec<Self>,
        count: usize,
    ) -> Result<(), DecodeError> {
        if Self::BORROW_PARSES_FROM_BYTES {
            return parse_many(
                decoder,
                elements,
                count,
                Self::borrow_parse_from_bytes::<D>,
                Self::borrow_decode,
            );
        }
        while elements.len() < count {
            elements.push(Self::borrow_decode(decoder)?);
        }
        Ok(())
    }

    /// [`Decode::PARSES_FROM_BYTES`] for `borrow_decode`. Not part of the
    /// public interface.
    #[doc(hidden)]
    const BORROW_PARSES_FROM_BYTES: bool = false;

    /// [`Decode::parse_from_bytes`] for `borrow_decode`. Not part of the
    /// public interface.
    #[doc(hidden)]
    #[inline(always)]
    fn borrow_parse_from_bytes<D: BorrowDecoder<'de, Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        let _ = bytes;
        None
    }
}

/// The bytes [`parse_many`] hands `parse` at once while the buffer holds
/// them: two of the longest integer forms of the types that parse.
pub(crate) const PARSE_WINDOW: usize = 34;

/// Reads values into `elements` until it holds `count` (which its capacity
/// allows), for [`Decode::decode_extend`] of a type that parses from bytes:
/// the values that `parse` finds whole in the decoder's buffer are read
/// from it with the position in a local, and the one it leaves (at the
/// input's end, or not valid) is read with `decode`, which reports any
/// error. So the values and errors are those of `decode` one by one.
#[inline]
fn parse_many<T, D: Decoder + ?Sized>(
    decoder: &mut D,
    elements: &mut Vec<T>,
    count: usize,
    parse: impl Fn(&[u8]) -> Option<(T, usize)>,
    mut decode: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<(), DecodeError> {
    while elements.len() < count {
        let input = decoder.buffered();
        // The bytes not parsed yet, as a slice that advances. `parse` is
        // given a window of `PARSE_WINDOW` bytes, so that it checks no
        // lengths for values that fit it; the values in the last bytes of
        // the buffer, fewer than that, are read by `decode`.
        let mut rest = input;
        while elements.len() < count {
            let Some(window) = rest.first_chunk::<PARSE_WINDOW>() else {
                break;
            };
            let Some((value, len)) = parse(window) else {
                break;
            };
            elements.push(value);
            rest = rest.get(len..).unwrap_or(&[]);
        }
        decoder.consume(input.len() - rest.len());
        if elements.len() < count {
            elements.push(decode(decoder)?);
        }
    }
    Ok(())
}

/// The source of encoded bytes, with a context value.
///
/// Besides reading, a decoder keeps the accounting that bounds what untrusted
/// input can make decoding do: the impls of collection and pointer types call
/// [`enter_nested`](Self::enter_nested) and [`exit_nested`](Self::exit_nested)
/// around their contents and [`claim_memory`](Self::claim_memory) before they
/// allocate. The provided methods keep no accounting, so a decoder written
/// outside the runtime compiles unchanged and imposes no limits until it
/// overrides them; the runtime's decoders enforce their [`Limits`].
///
/// ```
/// use wexel::de::Decoder;
/// use wexel::error::DecodeError;
///
/// /// Reads from a byte slice, with no limits.
/// struct Bytes<'a>(&'a [u8], ());
///
/// impl Decoder for Bytes<'_> {
///     type Context = ();
///     fn context(&mut self) -> &mut () {
///         &mut self.1
///     }
///     fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
///         if buf.len() > self.0.len() {
///             return Err(DecodeError::UnexpectedEnd { additional: buf.len() - self.0.len() });
///         }
///         let (head, tail) = self.0.split_at(buf.len());
///         buf.copy_from_slice(head);
///         self.0 = tail;
///         Ok(())
///     }
///     fn remaining(&self) -> usize {
///         self.0.len()
///     }
/// }
///
/// let bytes = wexel::encode_to_vec(&vec![String::from("a"), String::from("bc")]).unwrap();
/// let decoded = <Vec<String> as wexel::Decode<()>>::decode(&mut Bytes(&bytes, ())).unwrap();
/// assert_eq!(decoded, ["a", "bc"]);
/// ```
///
/// [`Limits`]: crate::Limits
pub trait Decoder {
    /// The type of the context value.
    type Context;

    /// The configuration the impls read: how integers are encoded, in which
    /// byte order. A constant, so that the impls' branches on it cost
    /// nothing; a decoder that does not set it reads the default
    /// configuration.
    const CONFIG: Config = <DefaultConfig as ConfigType>::CONFIG;

    /// The context value given when decoding started.
    fn context(&mut self) -> &mut Self::Context;

    /// Fills `buf` from the input. When fewer bytes are left, fails with
    /// [`DecodeError::UnexpectedEnd`]; a decoder over a slice then reads
    /// nothing, one over a stream may have consumed what was there.
    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError>;

    /// The input not read yet that the decoder holds in memory, which may be
    /// only a part of what is left; [`consume`](Self::consume) then moves
    /// past bytes taken from it. Integer reads take their bytes from here
    /// when it holds them, in one step rather than a `read` per part. The
    /// provided method holds nothing.
    #[inline]
    fn buffered(&self) -> &[u8] {
        &[]
    }

    /// Moves past the first `len` bytes of [`buffered`](Self::buffered),
    /// which holds at least `len`. The provided method does nothing.
    #[inline]
    fn consume(&mut self, len: usize) {
        let _ = len;
    }

    /// The number of input bytes not read yet. Length prefixes are checked
    /// against it before anything is allocated, and reservations ahead of
    /// elements whose memory is not claimed are bounded by it. A decoder over a stream, which cannot
    /// know, returns `usize::MAX`; its reservations are then bounded by
    /// [`MAX_RESERVE`] alone.
    fn remaining(&self) -> usize;

    /// Reads the next `len` bytes into a new vector. When fewer bytes are
    /// left, fails with [`DecodeError::UnexpectedEnd`] for all that is
    /// missing.
    ///
    /// The provided method grows the vector as the bytes arrive, never more
    /// than [`MAX_RESERVE`] bytes or the bytes read so far ahead of them, so
    /// that a length prefix that the input does not back reserves little,
    /// and claims the buffers it outgrows on the way (the caller claims the
    /// `len` bytes); a decoder that knows its input holds the bytes can copy
    /// them at once.
    fn read_vec(&mut self, len: usize) -> Result<Vec<u8>, DecodeError> {
        let mut bytes = Vec::new();
        while bytes.len() < len {
            let filled = bytes.len();
            let chunk = (len - filled).min(filled.max(MAX_RESERVE));
            // The caller claimed the `len` bytes; the smaller buffers on the
            // way are claimed while they live.
            let room = filled + chunk;
            self.claim_memory(if room < len { room } else { 0 })?;
            bytes.reserve_exact(chunk);
            self.release_memory(filled);
            bytes.resize(room, 0);
            self.read(&mut bytes[filled..]).map_err(|error| match error {
                DecodeError::UnexpectedEnd { additional } => DecodeError::UnexpectedEnd {
                    additional: additional.saturating_add(len - filled - chunk),
                },
                other => other,
            })?;
        }
        Ok(bytes)
    }

    /// Called by the impl of a collection or pointer type before it decodes
    /// its contents, and matched by [`exit_nested`](Self::exit_nested) after.
    /// Fails with [`DecodeError::DepthLimitExceeded`] when that would nest
    /// deeper than the decoder allows. The provided method allows any depth.
    fn enter_nested(&mut self) -> Result<(), DecodeError> {
        Ok(())
    }

    /// Ends a level started by [`enter_nested`](Self::enter_nested).
    fn exit_nested(&mut self) {}

    /// Called before decoding allocates `bytes` more bytes of memory. Fails
    /// with [`DecodeError::MemoryLimitExceeded`] when the total would pass
    /// the decoder's limit. The provided method allows any amount.
    fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
        let _ = bytes;
        Ok(())
    }

    /// Called after decoding freed `bytes` of memory it had claimed for a
    /// buffer of its own, such as one that a growing collection outgrew.
    /// What the decoded value holds is never given back. The provided method
    /// does nothing.
    fn release_memory(&mut self, bytes: usize) {
        let _ = bytes;
    }
}

/// Decodes a `T` with its `Decode` impl, from any decoder: the field
/// function for a field of a derived type that owns its data but has no
/// `BorrowDecode` impl for every input lifetime, such as a
/// `Cow<'static, str>`. The `Decode` derive also writes the type's
/// `BorrowDecode` impl, which reads each field with `BorrowDecode` and so
/// asks `'__de: 'static` for such a field; this reads the field with
/// `Decode` there too, so the type borrow-decodes from any input.
///
/// ```
/// use std::borrow::Cow;
///
/// #[derive(wexel::Encode, wexel::Decode, Debug, PartialEq)]
/// struct Setting {
///     #[wexel(decode_with = "wexel::de::decode_owned")]
///     name: Cow<'static, str>,
///     value: u32,
/// }
///
/// let setting = Setting { name: Cow::Borrowed("width"), value: 80 };
/// let bytes = wexel::encode_to_vec(&setting).unwrap();
/// assert_eq!(wexel::decode_from_slice::<Setting>(&bytes).unwrap().0, setting);
/// assert_eq!(wexel::borrow_decode_from_slice::<Setting>(&bytes).unwrap().0, setting);
/// ```
pub fn decode_owned<T: Decode<D::Context>, D: Decoder>(decoder: &mut D) -> Result<T, DecodeError> {
    T::decode(decoder)
}

/// A decoder whose input lives for `'de`, so that decoded values can borrow from it.
pub trait BorrowDecoder<'de>: Decoder {
    /// Takes the next `len` bytes of the input. When fewer bytes are left,
    /// fails with [`DecodeError::UnexpectedEnd`] and takes nothing.
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError>;
}

impl<D: Decoder + ?Sized> Decoder for &mut D {
    type Context = D::Context;
    const CONFIG: Config = D::CONFIG;

    fn context(&mut self) -> &mut Self::Context {
        (**self).context()
    }

    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        (**self).read(buf)
    }

    #[inline(always)]
    fn buffered(&self) -> &[u8] {
        (**self).buffered()
    }

    #[inline(always)]
    fn consume(&mut self, len: usize) {
        (**self).consume(len)
    }

    fn remaining(&self) -> usize {
        (**self).remaining()
    }

    fn read_vec(&mut self, len: usize) -> Result<Vec<u8>, DecodeError> {
        (**self).read_vec(len)
    }

    fn enter_nested(&mut self) -> Result<(), DecodeError> {
        (**self).enter_nested()
    }

    fn exit_nested(&mut self) {
        (**self).exit_nested()
    }

    fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
        (**self).claim_memory(bytes)
    }

    fn release_memory(&mut self, bytes: usize) {
        (**self).release_memory(bytes)
    }
}

impl<'de, D: BorrowDecoder<'de> + ?Sized> BorrowDecoder<'de> for &mut D {
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        (**self).take_bytes(len)
    }
}

/// A decoder over a byte slice, in the configuration `C`, which enforces
/// [`Limits`].
///
/// ```
/// use wexel::de::SliceDecoder;
/// use wexel::Decode;
///
/// let bytes = [7, 0, 9];
/// let mut decoder = SliceDecoder::new(&bytes, ());
/// assert_eq!(u16::decode(&mut decoder).unwrap(), 7);
/// assert_eq!(decoder.position(), 1);
/// ```
///
/// [`Limits`]: crate::Limits
#[derive(Debug)]
pub struct SliceDecoder<'de, Context, C = DefaultConfig> {
    input: &'de [u8],
    position: usize,
    context: Context,
    budget: Budget,
    config: PhantomData<C>,
}

impl<'de, Context> SliceDecoder<'de, Context> {
    /// A decoder at the start of `input`, with the default [`Limits`].
    ///
    /// [`Limits`]: crate::Limits
    pub fn new(input: &'de [u8], context: Context) -> Self {
        Self::with_limits(input, context, Limits::new())
    }

    /// A decoder at the start of `input`, with the given limits.
    ///
    /// ```
    /// use wexel::de::SliceDecoder;
    /// use wexel::error::DecodeError;
    /// use wexel::{Decode, Limits};
    ///
    /// let bytes = wexel::encode_to_vec(&Some(Box::new(Box::new(1u8)))).unwrap();
    /// let mut decoder = SliceDecoder::with_limits(&bytes, (), Limits::new().with_max_depth(1));
    /// assert_eq!(
    ///     Option::<Box<Box<u8>>>::decode(&mut decoder).unwrap_err(),
    ///     DecodeError::DepthLimitExceeded { limit: 1 },
    /// );
    /// ```
    pub fn with_limits(input: &'de [u8], context: Context, limits: Limits) -> Self {
        Self::with_config(input, context, limits, DefaultConfig::default())
    }
}

impl<'de, Context, C: ConfigType> SliceDecoder<'de, Context, C> {
    /// A decoder at the start of `input`, with the given limits, that reads
    /// the configuration `C`.
    ///
    /// ```
    /// use wexel::config::FixedWidth;
    /// use wexel::de::SliceDecoder;
    /// use wexel::{Decode, Limits};
    ///
    /// let mut decoder = SliceDecoder::with_config(&[7, 0, 9], (), Limits::new(), FixedWidth);
    /// assert_eq!(u16::decode(&mut decoder).unwrap(), 7);
    /// assert_eq!(decoder.position(), 2);
    /// ```
    pub fn with_config(input: &'de [u8], context: Context, limits: Limits, config: C) -> Self {
        let _ = config;
        let budget = Budget::new(&limits, limits.max_memory_for_slice(input.len()));
        Self {
            input,
            position: 0,
            context,
            budget,
            config: PhantomData,
        }
    }

    /// The number of bytes read so far.
    ///
    /// ```
    /// let mut decoder = wexel::de::SliceDecoder::new(&[1, 2, 3], ());
    /// assert_eq!(decoder.position(), 0);
    /// <u16 as wexel::Decode<()>>::decode(&mut decoder).unwrap();
    /// assert_eq!(decoder.position(), 1);
    /// ```
    pub fn position(&self) -> usize {
        self.position
    }

    /// Gives the context value back.
    ///
    /// ```
    /// let decoder = wexel::de::SliceDecoder::new(&[], 7u32);
    /// assert_eq!(decoder.into_context(), 7);
    /// ```
    pub fn into_context(self) -> Context {
        self.context
    }

    #[inline]
    fn take(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        let left = &self.input[self.position..];
        if len > left.len() {
            return Err(DecodeError::UnexpectedEnd {
                additional: len - left.len(),
            });
        }
        self.position += len;
        Ok(&left[..len])
    }
}

impl<'de, Context, C: ConfigType> Decoder for SliceDecoder<'de, Context, C> {
    type Context = Context;
    const CONFIG: Config = C::CONFIG;

    fn context(&mut self) -> &mut Context {
        &mut self.context
    }

    #[inline]
    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        buf.copy_from_slice(self.take(buf.len())?);
        Ok(())
    }

    #[inline(always)]
    fn buffered(&self) -> &[u8] {
        &self.input[self.position..]
    }

    #[inline(always)]
    fn consume(&mut self, len: usize) {
        self.position = (self.position + len).min(self.input.len());
    }

    fn remaining(&self) -> usize {
        self.input.len() - self.position
    }

    fn read_vec(&mut self, len: usize) -> Result<Vec<u8>, DecodeError> {
        // The bytes are all there, so they are copied at once.
        Ok(self.take(len)?.to_vec())
    }

    budget_accounting!();
}

impl<'de, Context, C: ConfigType> BorrowDecoder<'de> for SliceDecoder<'de, Context, C> {
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        self.take(len)
    }
}

/// The most elements that take no input one length prefix may announce:
/// zero-sized ones, and past the bytes left, elements that might take none
/// (a `Box<()>`, an `Rc<()>`, a struct whose fields are all skipped). The
/// input cannot bound their number; this limit bounds the time spent on
/// them, and the memory limit what they hold (each zero-sized element counts
/// one byte against it).
pub const MAX_ZERO_SIZED_LEN: usize = 1 << 20;

/// The most bytes reserved ahead of the elements that fill them: a
/// collection reserves at most this much when its length prefix is read, and
/// grows beyond as its elements decode. It reserves at most the bytes left in
/// the input too, unless the memory of its elements is claimed with the
/// prefix already (which the memory limit bounds).
pub const MAX_RESERVE: usize = 1 << 20;

/// What a length prefix counts, for checking it against the input and
/// counting the memory it makes the value hold.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) enum Elements {
    /// Bytes: each takes one byte of input and one of memory.
    Occupying,
    /// Elements of the given nonzero size in memory, which take input in
    /// all but a few types.
    Sized(usize),
    /// Zero-sized elements, which take no input; each counts one byte of memory.
    ZeroSized,
    /// Elements of a type not known here (serde sequences and maps): allowed
    /// when either the input or the zero-sized rule allows them. Their memory
    /// is counted element by element as they decode.
    #[cfg_attr(not(feature = "serde"), allow(dead_code))]
    Unknown,
}

impl Elements {
    pub(crate) fn of<T>() -> Self {
        match core::mem::size_of::<T>() {
            0 => Self::ZeroSized,
            size => Self::Sized(size),
        }
    }

    /// The memory that `len` of these elements hold.
    fn memory(self, len: usize) -> usize {
        match self {
            Self::Occupying | Self::ZeroSized => len,
            Self::Sized(size) => len.saturating_mul(size),
            Self::Unknown => 0,
        }
    }
}

/// Reads `N` bytes: from the decoder's buffer when it holds them, else
/// through `read`.
#[inline]
pub(crate) fn read_array<const N: usize, D: Decoder + ?Sized>(decoder: &mut D) -> Result<[u8; N], DecodeError> {
    if let Some(bytes) = decoder.buffered().first_chunk::<N>() {
        let bytes = *bytes;
        decoder.consume(N);
        return Ok(bytes);
    }
    let mut bytes = [0u8; N];
    decoder.read(&mut bytes)?;
    Ok(bytes)
}

/// A length prefix read by [`decode_sequence_len`].
#[derive(Clone, Copy, Debug)]
pub(crate) struct Len {
    /// The number of elements.
    pub(crate) len: usize,
    /// Whether the memory of all `len` elements is claimed. It is not for
    /// elements past the bytes left, which must take no input if the value
    /// is valid: their memory is claimed as they arrive.
    pub(crate) claimed: bool,
}

/// Reads a length prefix as [`decode_sequence_len`] does, for elements whose
/// memory is claimed with it or element by element: bytes, zero-sized
/// elements and those of unknown type.
#[inline]
pub(crate) fn decode_len<D: Decoder + ?Sized>(decoder: &mut D, elements: Elements) -> Result<usize, DecodeError> {
    decode_sequence_len(decoder, elements).map(|len| len.len)
}

/// Reads a length prefix (a `usize` in the decoder's configuration: a
/// variable-length integer, or a fixed `u64`), checks it against the bytes
/// left, so that no caller allocates or loops for more elements than the
/// input can hold, and claims the memory the elements will hold.
///
/// Bytes take one byte of input each, so a length past the bytes left means
/// the input ended early: that is [`DecodeError::UnexpectedEnd`], with the
/// bytes missing. Elements of other types take input too, all but zero-sized
/// ones and a few others (a `Box<()>`); past the bytes left, up to
/// [`MAX_ZERO_SIZED_LEN`] of them are let through unclaimed (see [`Len`]),
/// so that they decode as long as they take no input, and more is an early
/// end as well, counting one byte per element missing. Zero-sized elements
/// are bounded by [`MAX_ZERO_SIZED_LEN`] alone.
#[inline]
pub(crate) fn decode_sequence_len<D: Decoder + ?Sized>(
    decoder: &mut D,
    elements: Elements,
) -> Result<Len, DecodeError> {
    let len = read_length(decoder)?;
    let remaining = decoder.remaining();
    let fits_input = len <= remaining as u64;
    let fits_zero_sized = len <= MAX_ZERO_SIZED_LEN as u64;
    let allowed = match elements {
        Elements::Occupying => fits_input,
        Elements::ZeroSized => fits_zero_sized,
        Elements::Sized(_) | Elements::Unknown => fits_input || fits_zero_sized,
    };
    if !allowed {
        return Err(if elements == Elements::ZeroSized {
            DecodeError::ZeroSizedLengthExceedsLimit {
                len,
                max: MAX_ZERO_SIZED_LEN,
            }
        } else {
            DecodeError::UnexpectedEnd {
                additional: usize::try_from(len - remaining as u64).unwrap_or(usize::MAX),
            }
        });
    }
    // Either bound is at most usize::MAX, so the conversion is exact.
    let len = len as usize;
    let claimed = fits_input || !matches!(elements, Elements::Sized(_));
    if claimed {
        decoder.claim_memory(elements.memory(len))?;
    }
    Ok(Len { len, claimed })
}

/// Reads an enum's variant index: a `u32` in the decoder's configuration.
#[inline]
pub(crate) fn decode_variant_index_value<D: Decoder + ?Sized>(decoder: &mut D) -> Result<u32, DecodeError> {
    u32::read(decoder, "u32")
}

/// The capacity to reserve for `len` elements of `T`: never more bytes than
/// are left in the input, nor more than [`MAX_RESERVE`]; a collection grows
/// past it as its elements decode.
pub(crate) fn capacity_for<T, D: Decoder + ?Sized>(len: usize, decoder: &D) -> usize {
    match core::mem::size_of::<T>() {
        0 => len,
        size => len.min(decoder.remaining().min(MAX_RESERVE) / size),
    }
}

/// The capacity to reserve for the `len.len` elements of `T` of a length
/// prefix. When their memory is claimed already (the prefix fits the bytes
/// left and the memory limit allowed their size): all of them, up to
/// [`MAX_RESERVE`] bytes, so that a short collection is allocated once. The
/// bytes left do not bound it then, so that compact input (small integers
/// in one byte each) reserves as much as the same value in wider bytes.
/// Else what [`capacity_for`] allows. Either way no more than the claim.
#[inline]
pub(crate) fn first_capacity<T, D: Decoder + ?Sized>(len: Len, decoder: &D) -> usize {
    match core::mem::size_of::<T>() {
        size if len.claimed && size != 0 => len.len.min(MAX_RESERVE / size),
        _ => capacity_for::<T, _>(len.len, decoder),
    }
}

/// Makes room for one more element in `elements`, which is to hold
/// `len.len` of them: when it is full, grows it by doubling (from what the
/// input allows to reserve, see [`first_capacity`]), never past `len.len`.
/// When `len.claimed`, the claim of the `len.len` elements covers the new
/// buffer and the old one is claimed while both exist; otherwise each new
/// buffer is claimed before it is allocated and the old one released after.
pub(crate) fn reserve_one<T, D: Decoder + ?Sized>(
    elements: &mut Vec<T>,
    len: Len,
    decoder: &mut D,
) -> Result<(), DecodeError> {
    let (filled, capacity) = (elements.len(), elements.capacity());
    if filled < capacity {
        return Ok(());
    }
    // Zero-sized elements never fill a vector, so the size is not zero.
    let size = core::mem::size_of::<T>();
    let room = capacity
        .saturating_mul(2)
        .max(first_capacity::<T, _>(len, decoder))
        .min(len.len)
        .max(filled + 1);
    let old = capacity.saturating_mul(size);
    decoder.claim_memory(if len.claimed { old } else { room.saturating_mul(size) })?;
    elements.reserve_exact(room - filled);
    decoder.release_memory(old);
    Ok(())
}

/// Decodes `len.len` elements with `element` into a vector that grows by
/// [`reserve_one`]. Past the bytes left (`len.claimed` false) an element
/// that finds the input ended reports one byte missing for each element
/// after it too, as a length past the bytes left does.
pub(crate) fn decode_elements<T, D: Decoder + ?Sized>(
    decoder: &mut D,
    len: Len,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<Vec<T>, DecodeError> {
    let mut elements = Vec::new();
    while elements.len() < len.len {
        reserve_one(&mut elements, len, decoder)?;
        // Fill what is reserved; the vector grows only when it is full.
        let room = elements.capacity().min(len.len);
        while elements.len() < room {
            match element(decoder) {
                Ok(value) => elements.push(value),
                Err(error) => return Err(past_the_input(error, len, elements.len())),
            }
        }
    }
    Ok(elements)
}

/// [`decode_elements`] for a type that parses from bytes: `fill` (its
/// [`Decode::decode_extend`]) reads many elements at a time into the
/// vector, until it holds the count given, never past its capacity. A
/// function of its own, so that the one-by-one loop stays as small as it
/// is for every other type.
pub(crate) fn decode_elements_in_bulk<T, D: Decoder + ?Sized>(
    decoder: &mut D,
    len: Len,
    mut fill: impl FnMut(&mut D, &mut Vec<T>, usize) -> Result<(), DecodeError>,
) -> Result<Vec<T>, DecodeError> {
    let mut elements = Vec::new();
    while elements.len() < len.len {
        reserve_one(&mut elements, len, decoder)?;
        let room = elements.capacity().min(len.len);
        if let Err(error) = fill(decoder, &mut elements, room) {
            return Err(past_the_input(error, len, elements.len()));
        }
    }
    Ok(elements)
}

/// The error of the element at `index` of a sequence of `len.len`: past the
/// bytes left (`len.claimed` false), an early end counts one byte more for
/// each element after it.
#[cold]
pub(crate) fn past_the_input(error: DecodeError, len: Len, index: usize) -> DecodeError {
    match error {
        DecodeError::UnexpectedEnd { additional } if !len.claimed => DecodeError::UnexpectedEnd {
            additional: additional.saturating_add(len.len - index - 1),
        },
        other => other,
    }
}

/// Runs `decode` one level deeper: what every collection and pointer impl
/// wraps its contents in, so that the depth limit bounds any recursive type.
/// Inlined, as it sits in every level of a recursion and a debug build would
/// otherwise spend a stack frame on it.
#[inline(always)]
pub(crate) fn nested<D: Decoder + ?Sized, T>(
    decoder: &mut D,
    decode: impl FnOnce(&mut D) -> Result<T, DecodeError>,
) -> Result<T, DecodeError> {
    decoder.enter_nested()?;
    let result = decode(decoder);
    decoder.exit_nested();
    result
}

/// The two reference counts an `Rc` or `Arc` allocates beside its value.
pub(crate) const REFERENCE_COUNTS: usize = 2 * core::mem::size_of::<usize>();

/// Decodes the value a pointer allocates: one level deeper, with its size
/// and `header` bytes besides (the reference counts of an `Rc` or `Arc`)
/// claimed first.
#[inline(always)]
pub(crate) fn decode_pointee<D: Decoder + ?Sized, T>(
    decoder: &mut D,
    header: usize,
    decode: impl FnOnce(&mut D) -> Result<T, DecodeError>,
) -> Result<T, DecodeError> {
    decoder.enter_nested()?;
    let result = match decoder.claim_memory(core::mem::size_of::<T>().saturating_add(header)) {
        Ok(()) => decode(decoder),
        Err(error) => Err(error),
    };
    decoder.exit_nested();
    result
}

/// A value decoded as what a shared pointer (`Rc`, `Arc`) allocates, with
/// its reference counts (see [`decode_pointee`]), for the impls of pointers
/// that are built from their decoded value.
pub(crate) struct Pointee<T>(pub(crate) T);

impl<Context, T: Decode<Context>> Decode<Context> for Pointee<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_pointee(decoder, REFERENCE_COUNTS, T::decode).map(Pointee)
    }
}

impl<'de, Context, T: BorrowDecode<'de, Context>> BorrowDecode<'de, Context> for Pointee<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_pointee(decoder, REFERENCE_COUNTS, T::borrow_decode).map(Pointee)
    }
}
