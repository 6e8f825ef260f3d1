//! Decoding: the [`Decode`] and [`BorrowDecode`] traits and the decoders they read from.
//!
//! Every decoder carries a context value of its associated type
//! [`Decoder::Context`]; impls that need outside information (an interner, a
//! version, an arena) reach it through [`Decoder::context`], and impls that do
//! not are written for every context type.

use crate::error::DecodeError;
pub use crate::std_types::BorrowDecodeCow;

/// A type that can be read from the wexel format into a value that owns its data.
///
/// `Context` is the type of the decoder's context value; an impl that does not
/// look at the context is written for every `Context`.
pub trait Decode<Context>: Sized {
    /// Reads one value from `decoder`.
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError>;
}

/// A type that can be read from the wexel format into a value that may borrow
/// from the input, which lives for `'de`.
///
/// Every `Decode` type of the runtime is also `BorrowDecode`; borrowing types
/// such as `&'de str` are only `BorrowDecode`. The `Decode` derive writes both
/// impls. A hand-written `Decode` impl needs a `BorrowDecode` twin for its
/// type to be a field of a borrowing type; the twin can call `Decode::decode`,
/// since every `BorrowDecoder` is a `Decoder`.
pub trait BorrowDecode<'de, Context>: Sized {
    /// Reads one value from `decoder`.
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError>;
}

/// The source of encoded bytes, with a context value.
pub trait Decoder {
    /// The type of the context value.
    type Context;

    /// The context value given when decoding started.
    fn context(&mut self) -> &mut Self::Context;

    /// Fills `buf` from the input. When fewer bytes are left, fails with
    /// [`DecodeError::UnexpectedEnd`] and reads nothing.
    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError>;

    /// The number of input bytes not read yet. Length prefixes are checked
    /// against it before anything is allocated.
    fn remaining(&self) -> usize;
}

/// A decoder whose input lives for `'de`, so that decoded values can borrow from it.
pub trait BorrowDecoder<'de>: Decoder {
    /// Takes the next `len` bytes of the input. When fewer bytes are left,
    /// fails with [`DecodeError::UnexpectedEnd`] and takes nothing.
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError>;
}

impl<D: Decoder + ?Sized> Decoder for &mut D {
    type Context = D::Context;

    fn context(&mut self) -> &mut Self::Context {
        (**self).context()
    }

    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        (**self).read(buf)
    }

    fn remaining(&self) -> usize {
        (**self).remaining()
    }
}

impl<'de, D: BorrowDecoder<'de> + ?Sized> BorrowDecoder<'de> for &mut D {
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        (**self).take_bytes(len)
    }
}

/// A decoder over a byte slice.
#[derive(Debug)]
pub struct SliceDecoder<'de, Context> {
    input: &'de [u8],
    position: usize,
    context: Context,
}

impl<'de, Context> SliceDecoder<'de, Context> {
    /// A decoder at the start of `input`.
    pub fn new(input: &'de [u8], context: Context) -> Self {
        Self { input, position: 0, context }
    }

    /// The number of bytes read so far.
    pub fn position(&self) -> usize {
        self.position
    }

    /// Gives the context value back.
    pub fn into_context(self) -> Context {
        self.context
    }

    fn take(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        let left = &self.input[self.position..];
        if len > left.len() {
            return Err(DecodeError::UnexpectedEnd { additional: len - left.len() });
        }
        self.position += len;
        Ok(&left[..len])
    }
}

impl<'de, Context> Decoder for SliceDecoder<'de, Context> {
    type Context = Context;

    fn context(&mut self) -> &mut Context {
        &mut self.context
    }

    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        buf.copy_from_slice(self.take(buf.len())?);
        Ok(())
    }

    fn remaining(&self) -> usize {
        self.input.len() - self.position
    }
}

impl<'de, Context> BorrowDecoder<'de> for SliceDecoder<'de, Context> {
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        self.take(len)
    }
}

/// The most zero-sized elements one length prefix may announce. Such elements
/// take no input and no memory, so the input cannot bound their number; this
/// limit bounds the time spent on them instead.
pub const MAX_ZERO_SIZED_LEN: usize = 1 << 20;

/// What a length prefix counts, for checking it against the input.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) enum Elements {
    /// Bytes, or elements that occupy memory and so take at least one byte each.
    Occupying,
    /// Zero-sized elements, which take no input.
    ZeroSized,
    /// Elements of a type not known here (serde sequences and maps): allowed
    /// when either of the two other rules would allow them.
    #[cfg_attr(not(feature = "serde"), allow(dead_code))]
    Unknown,
}

impl Elements {
    pub(crate) fn of<T>() -> Self {
        if core::mem::size_of::<T>() == 0 {
            Self::ZeroSized
        } else {
            Self::Occupying
        }
    }
}

/// Reads `N` bytes.
pub(crate) fn read_array<const N: usize, D: Decoder + ?Sized>(decoder: &mut D) -> Result<[u8; N], DecodeError> {
    let mut bytes = [0u8; N];
    decoder.read(&mut bytes)?;
    Ok(bytes)
}

/// Reads a length prefix (a little-endian `u64`) and checks it against the
/// bytes left, so that no caller allocates or loops for more elements than
/// the input can hold.
pub(crate) fn decode_len<D: Decoder + ?Sized>(decoder: &mut D, elements: Elements) -> Result<usize, DecodeError> {
    let len = u64::from_le_bytes(read_array(decoder)?);
    let remaining = decoder.remaining();
    let fits_input = len <= remaining as u64;
    let fits_zero_sized = len <= MAX_ZERO_SIZED_LEN as u64;
    let allowed = match elements {
        Elements::Occupying => fits_input,
        Elements::ZeroSized => fits_zero_sized,
        Elements::Unknown => fits_input || fits_zero_sized,
    };
    if allowed {
        // Either bound is below usize::MAX, so the conversion is exact.
        Ok(len as usize)
    } else if elements == Elements::ZeroSized {
        Err(DecodeError::ZeroSizedLengthExceedsLimit { len, max: MAX_ZERO_SIZED_LEN })
    } else {
        Err(DecodeError::LengthExceedsInput { len, remaining })
    }
}

/// The capacity to reserve for `len` elements: never more elements than bytes
/// are left, since each occupying element takes at least one.
pub(crate) fn capacity_for<T, D: Decoder + ?Sized>(len: usize, decoder: &D) -> usize {
    match Elements::of::<T>() {
        Elements::ZeroSized => len,
        _ => len.min(decoder.remaining()),
    }
}
