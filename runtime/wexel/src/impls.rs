//! `Encode`, `Decode` and `BorrowDecode` for the standard types. The byte
//! layout of each is listed in the crate documentation.

use core::marker::PhantomData;

use alloc::{boxed::Box, string::String, vec::Vec};

use crate::de::{
    capacity_for, decode_elements, decode_elements_in_bulk, decode_len, decode_pointee, decode_sequence_len, nested,
    read_array, BorrowDecode, BorrowDecoder, Decode, Decoder, Elements,
};
use crate::enc::{encode_len, Encode, Encoder};
use crate::error::{DecodeError, EncodeError};
use crate::int::{read_many, Int, PutNumber};

/// `BorrowDecode` for types that never borrow: it is their `Decode`.
macro_rules! borrow_decode_through_decode {
    ($($ty:ty),* $(,)?) => {$(
        impl<'de, Context> BorrowDecode<'de, Context> for $ty {
            fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                <$ty as Decode<Context>>::decode(decoder)
            }

            #[inline]
            fn borrow_decode_extend<D: BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
                elements: &mut Vec<Self>,
                count: usize,
            ) -> Result<(), DecodeError> {
                <$ty as Decode<Context>>::decode_extend(decoder, elements, count)
            }

            const BORROW_PARSES_FROM_BYTES: bool = <$ty as Decode<Context>>::PARSES_FROM_BYTES;

            #[inline(always)]
            fn borrow_parse_from_bytes<D: BorrowDecoder<'de, Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
                <$ty as Decode<Context>>::parse_from_bytes::<D>(bytes)
            }
        }
    )*};
}

/// Integers and floats, in the encoder's and decoder's configuration (see
/// the `int` module); `u8` and `i8` are always one byte.
macro_rules! number_impls {
    ($($ty:ty),* $(,)?) => {$(
        impl Encode for $ty {
            #[inline]
            fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
                Int::write(*self, encoder)
            }

            const PUT_MAX: usize = <$ty as PutNumber>::PUT_MAX;

            #[inline(always)]
            fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
                PutNumber::put::<E>(*self, out)
            }
        }

        impl<Context> Decode<Context> for $ty {
            #[inline]
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                <$ty as Int>::read(decoder, stringify!($ty))
            }

            #[inline]
            fn decode_extend<D: Decoder<Context = Context>>(
                decoder: &mut D,
                elements: &mut Vec<Self>,
                count: usize,
            ) -> Result<(), DecodeError> {
                read_many(decoder, elements, count, stringify!($ty))
            }

            const PARSES_FROM_BYTES: bool = true;

            #[inline(always)]
            fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
                <$ty as Int>::parse::<D>(bytes)
            }
        }

        borrow_decode_through_decode!($ty);
    )*};
}

number_impls!(u16, u32, u64, u128, usize, i16, i32, i64, i128, isize, f32, f64);

impl Encode for u8 {
    #[inline]
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encoder.write_byte(*self)
    }

    #[inline]
    fn encode_slice<E: Encoder>(values: &[Self], encoder: &mut E) -> Result<(), EncodeError> {
        encoder.write_bytes(values)
    }

    const PUT_MAX: usize = 1;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        put_byte(*self, out)
    }
}

/// Stores one byte at the front of `out`: [`Encode::put`] of the one-byte types.
#[inline(always)]
fn put_byte(byte: u8, out: &mut [u8]) -> Option<usize> {
    *out.first_mut()? = byte;
    Some(1)
}

impl<Context> Decode<Context> for u8 {
    #[inline]
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        read_array::<1, _>(decoder).map(|[byte]| byte)
    }

    #[inline]
    fn decode_extend<D: Decoder<Context = Context>>(
        decoder: &mut D,
        elements: &mut Vec<Self>,
        count: usize,
    ) -> Result<(), DecodeError> {
        read_bytes(decoder, elements, count, |byte| byte)
    }

    const PARSES_FROM_BYTES: bool = true;

    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        bytes.first().map(|&byte| (byte, 1))
    }
}

impl Encode for i8 {
    #[inline]
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encoder.write_byte(*self as u8)
    }

    const PUT_MAX: usize = 1;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        put_byte(*self as u8, out)
    }
}

impl<Context> Decode<Context> for i8 {
    #[inline]
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        read_array::<1, _>(decoder).map(|[byte]| byte as i8)
    }

    #[inline]
    fn decode_extend<D: Decoder<Context = Context>>(
        decoder: &mut D,
        elements: &mut Vec<Self>,
        count: usize,
    ) -> Result<(), DecodeError> {
        read_bytes(decoder, elements, count, |byte| byte as i8)
    }

    const PARSES_FROM_BYTES: bool = true;

    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        bytes.first().map(|&byte| (byte as i8, 1))
    }
}

/// [`Decode::decode_extend`] of a one-byte type made from each byte with
/// `from_byte`: the bytes the decoder holds are copied at once, the rest
/// read one by one (which reports an early end as a byte at a time does).
#[inline]
fn read_bytes<T, D: Decoder + ?Sized>(
    decoder: &mut D,
    elements: &mut Vec<T>,
    count: usize,
    from_byte: impl Fn(u8) -> T,
) -> Result<(), DecodeError> {
    let buffered = decoder.buffered();
    let taken = count.saturating_sub(elements.len()).min(buffered.len());
    elements.extend(buffered[..taken].iter().map(|&byte| from_byte(byte)));
    decoder.consume(taken);
    while elements.len() < count {
        let [byte] = read_array::<1, _>(decoder)?;
        elements.push(from_byte(byte));
    }
    Ok(())
}

borrow_decode_through_decode!(u8, i8);

impl Encode for bool {
    #[inline]
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encoder.write_byte(u8::from(*self))
    }

    const PUT_MAX: usize = 1;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        put_byte(u8::from(*self), out)
    }
}

impl<Context> Decode<Context> for bool {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        match read_array::<1, _>(decoder)? {
            [0] => Ok(false),
            [1] => Ok(true),
            [byte] => Err(DecodeError::InvalidBool(byte)),
        }
    }

    const PARSES_FROM_BYTES: bool = true;

    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        match bytes.first() {
            Some(0) => Some((false, 1)),
            Some(1) => Some((true, 1)),
            _ => None,
        }
    }
}

impl Encode for char {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        u32::from(*self).encode(encoder)
    }

    const PUT_MAX: usize = <u32 as PutNumber>::PUT_MAX;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        u32::from(*self).put::<E>(out)
    }
}

impl<Context> Decode<Context> for char {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let value = u32::read(decoder, "char")?;
        char::from_u32(value).ok_or(DecodeError::InvalidChar(value))
    }

    const PARSES_FROM_BYTES: bool = true;

    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        let (value, used) = u32::parse::<D>(bytes)?;
        Some((char::from_u32(value)?, used))
    }
}

impl Encode for () {
    fn encode<E: Encoder>(&self, _encoder: &mut E) -> Result<(), EncodeError> {
        Ok(())
    }
}

impl<Context> Decode<Context> for () {
    fn decode<D: Decoder<Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        Ok(())
    }
}

borrow_decode_through_decode!(bool, char, (), String);

impl<T: ?Sized> Encode for PhantomData<T> {
    fn encode<E: Encoder>(&self, _encoder: &mut E) -> Result<(), EncodeError> {
        Ok(())
    }
}

impl<Context, T: ?Sized> Decode<Context> for PhantomData<T> {
    fn decode<D: Decoder<Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        Ok(PhantomData)
    }
}

impl<'de, Context, T: ?Sized> BorrowDecode<'de, Context> for PhantomData<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        Ok(PhantomData)
    }
}

// Strings and byte slices: a byte count, then the bytes.

impl Encode for str {
    /// With variable-length integers, a string shorter than 240 bytes (the
    /// common case) is written where it is encoded, inline: its length, one
    /// byte, then its bytes. Other strings are written out of line, so that
    /// the inline part stays small.
    #[inline]
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        if !E::CONFIG.fixed() && self.len() < 240 {
            encoder.write_byte(self.len() as u8)?;
            encoder.write(self.as_bytes())
        } else {
            encode_str(self, encoder)
        }
    }
}

/// [`str::encode`](Encode::encode) of a long string, or in fixed width.
fn encode_str<E: Encoder>(text: &str, encoder: &mut E) -> Result<(), EncodeError> {
    encode_len(text.len(), encoder)?;
    encoder.write(text.as_bytes())
}

impl Encode for String {
    #[inline]
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.as_str().encode(encoder)
    }
}

/// The longest string whose bytes [`short_text`] reads.
const SHORT_TEXT: usize = 8;

/// The text of `bytes`, at most [`SHORT_TEXT`] of them. ASCII bytes are
/// pushed one by one as chars, which for so few takes less than a copy and
/// a call of the UTF-8 check; other bytes are then copied over them in the
/// same buffer and checked.
#[inline(always)]
fn short_text(bytes: &[u8]) -> Result<String, DecodeError> {
    let mut text = String::with_capacity(bytes.len());
    let mut seen = 0;
    for &byte in bytes {
        seen |= byte;
        // Within the capacity, so that no push can grow the buffer and the
        // length stays in a register. Masked, so that each char is known to
        // take one byte.
        if text.len() < text.capacity() {
            text.push(char::from(byte & 0x7f));
        }
    }
    if seen < 0x80 {
        return Ok(text);
    }
    let mut raw = text.into_bytes();
    raw.copy_from_slice(bytes);
    String::from_utf8(raw).map_err(|error| DecodeError::InvalidUtf8(error.utf8_error()))
}

impl<Context> Decode<Context> for String {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let len = decode_len(decoder, Elements::Occupying)?;
        if len <= SHORT_TEXT {
            if let Some(bytes) = decoder.buffered().get(..len) {
                let text = short_text(bytes);
                decoder.consume(len);
                return text;
            }
        }
        let bytes = decoder.read_vec(len)?;
        String::from_utf8(bytes).map_err(|error| DecodeError::InvalidUtf8(error.utf8_error()))
    }
}

impl<'a, 'de: 'a, Context> BorrowDecode<'de, Context> for &'a str {
    #[inline]
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let len = decode_len(decoder, Elements::Occupying)?;
        core::str::from_utf8(decoder.take_bytes(len)?).map_err(DecodeError::InvalidUtf8)
    }
}

impl<'a, 'de: 'a, Context> BorrowDecode<'de, Context> for &'a [u8] {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        let len = decode_len(decoder, Elements::Occupying)?;
        decoder.take_bytes(len)
    }
}

// References and boxes: as the value they point to.

impl<T: Encode + ?Sized> Encode for &T {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        (**self).encode(encoder)
    }

    const PUT_MAX: usize = T::PUT_MAX;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        (**self).put::<E>(out)
    }
}

impl<T: Encode + ?Sized> Encode for &mut T {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        (**self).encode(encoder)
    }

    const PUT_MAX: usize = T::PUT_MAX;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        (**self).put::<E>(out)
    }
}

impl<T: Encode + ?Sized> Encode for Box<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        (**self).encode(encoder)
    }

    const PUT_MAX: usize = T::PUT_MAX;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        (**self).put::<E>(out)
    }
}

impl<Context, T: Decode<Context>> Decode<Context> for Box<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_pointee(decoder, 0, T::decode).map(Box::new)
    }
}

impl<'de, Context, T: BorrowDecode<'de, Context>> BorrowDecode<'de, Context> for Box<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_pointee(decoder, 0, T::borrow_decode).map(Box::new)
    }
}

// Option: a tag byte, 0 for None, 1 for Some followed by the value.

impl<T: Encode> Encode for Option<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        match self {
            None => encoder.write_byte(0),
            Some(value) => {
                encoder.write_byte(1)?;
                value.encode(encoder)
            }
        }
    }

    const PUT_MAX: usize = put_max_of(&[1, T::PUT_MAX]);

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        let (tag, rest) = out.split_first_mut()?;
        match self {
            None => {
                *tag = 0;
                Some(1)
            }
            Some(value) => {
                *tag = 1;
                value.put::<E>(rest).map(|len| 1 + len)
            }
        }
    }
}

/// [`Encode::PUT_MAX`] of a value made of parts of the given `PUT_MAX`es:
/// their sum, or 0 when one of them is not stored.
const fn put_max_of(parts: &[usize]) -> usize {
    let mut sum = 0usize;
    let mut index = 0;
    while index < parts.len() {
        if parts[index] == 0 {
            return 0;
        }
        sum = sum.saturating_add(parts[index]);
        index += 1;
    }
    sum
}

/// Reads an `Option` tag: whether a value follows.
pub(crate) fn decode_option_tag<D: Decoder + ?Sized>(decoder: &mut D) -> Result<bool, DecodeError> {
    match read_array::<1, _>(decoder)? {
        [0] => Ok(false),
        [1] => Ok(true),
        [tag] => Err(DecodeError::InvalidOptionTag(tag)),
    }
}

impl<Context, T: Decode<Context>> Decode<Context> for Option<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        if decode_option_tag(decoder)? {
            T::decode(decoder).map(Some)
        } else {
            Ok(None)
        }
    }

    const PARSES_FROM_BYTES: bool = T::PARSES_FROM_BYTES;

    #[inline(always)]
    fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        match bytes.split_first()? {
            (0, _) => Some((None, 1)),
            (1, rest) => T::parse_from_bytes::<D>(rest).map(|(value, used)| (Some(value), 1 + used)),
            _ => None,
        }
    }
}

impl<'de, Context, T: BorrowDecode<'de, Context>> BorrowDecode<'de, Context> for Option<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        if decode_option_tag(decoder)? {
            T::borrow_decode(decoder).map(Some)
        } else {
            Ok(None)
        }
    }

    const BORROW_PARSES_FROM_BYTES: bool = T::BORROW_PARSES_FROM_BYTES;

    #[inline(always)]
    fn borrow_parse_from_bytes<D: BorrowDecoder<'de, Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
        match bytes.split_first()? {
            (0, _) => Some((None, 1)),
            (1, rest) => T::borrow_parse_from_bytes::<D>(rest).map(|(value, used)| (Some(value), 1 + used)),
            _ => None,
        }
    }
}

// Sequences: an element count, then the elements.

impl<T: Encode> Encode for [T] {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encode_len(self.len(), encoder)?;
        T::encode_slice(self, encoder)
    }
}

impl<T: Encode> Encode for Vec<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.as_slice().encode(encoder)
    }
}

/// Reads a length-prefixed sequence, decoding the elements with `element`,
/// or many at a time with `fill` when `bulk` (a constant of the element
/// type, so that only one of the two is compiled).
fn decode_vec<T, D: Decoder>(
    decoder: &mut D,
    element: impl FnMut(&mut D) -> Result<T, DecodeError>,
    bulk: bool,
    fill: impl FnMut(&mut D, &mut Vec<T>, usize) -> Result<(), DecodeError>,
) -> Result<Vec<T>, DecodeError> {
    nested(decoder, |decoder| {
        let len = decode_sequence_len(decoder, Elements::of::<T>())?;
        if bulk {
            decode_elements_in_bulk(decoder, len, fill)
        } else {
            decode_elements(decoder, len, element)
        }
    })
}

impl<Context, T: Decode<Context>> Decode<Context> for Vec<T> {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_vec(decoder, T::decode, T::PARSES_FROM_BYTES, T::decode_extend)
    }
}

impl<'de, Context, T: BorrowDecode<'de, Context>> BorrowDecode<'de, Context> for Vec<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_vec(
            decoder,
            T::borrow_decode,
            T::BORROW_PARSES_FROM_BYTES,
            T::borrow_decode_extend,
        )
    }
}

// Arrays: their N elements, without a count.

impl<T: Encode, const N: usize> Encode for [T; N] {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        T::encode_slice(self, encoder)
    }

    const PUT_MAX: usize = if N == 0 { 0 } else { T::PUT_MAX.saturating_mul(N) };

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
        let mut used = 0;
        for element in self {
            used += element.put::<E>(out.get_mut(used..)?)?;
        }
        Some(used)
    }
}

/// Reads `N` elements with `element`.
fn decode_array<T, D: Decoder, const N: usize>(
    decoder: &mut D,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<[T; N], DecodeError> {
    // Reserving by the bytes left keeps a large array type from allocating
    // ahead of a short input. The vector is claimed while it lives; the
    // array made from it is part of whatever holds it.
    let capacity = capacity_for::<T, _>(N, decoder);
    let buffer = capacity.saturating_mul(core::mem::size_of::<T>());
    decoder.claim_memory(buffer)?;
    let mut elements = Vec::with_capacity(capacity);
    let mut held = buffer;
    for _ in 0..N {
        if elements.len() == elements.capacity() {
            let room = elements.capacity().saturating_mul(2).clamp(1, N);
            decoder.claim_memory(room.saturating_mul(core::mem::size_of::<T>()))?;
            elements.reserve_exact(room - elements.len());
            decoder.release_memory(held);
            held = room.saturating_mul(core::mem::size_of::<T>());
        }
        elements.push(element(decoder)?);
    }
    let array = match elements.try_into() {
        Ok(array) => array,
        Err(_) => unreachable!("exactly N elements were pushed"),
    };
    decoder.release_memory(held);
    Ok(array)
}

impl<Context, T: Decode<Context>, const N: usize> Decode<Context> for [T; N] {
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_array(decoder, T::decode)
    }
}

impl<'de, Context, T: BorrowDecode<'de, Context>, const N: usize> BorrowDecode<'de, Context> for [T; N] {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        decode_array(decoder, T::borrow_decode)
    }
}

// Tuples: their elements in order.

macro_rules! tuple_impls {
    ($(($($name:ident)+))+) => {$(
        impl<$($name: Encode),+> Encode for ($($name,)+) {
            #[allow(non_snake_case)]
            fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
                let ($($name,)+) = self;
                $($name.encode(encoder)?;)+
                Ok(())
            }

            const PUT_MAX: usize = put_max_of(&[$($name::PUT_MAX),+]);

            #[allow(non_snake_case)]
            #[inline(always)]
            fn put<E: Encoder + ?Sized>(&self, out: &mut [u8]) -> Option<usize> {
                let ($($name,)+) = self;
                let mut used = 0;
                $(used += $name.put::<E>(out.get_mut(used..)?)?;)+
                Some(used)
            }
        }

        impl<Context, $($name: Decode<Context>),+> Decode<Context> for ($($name,)+) {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                Ok(($($name::decode(decoder)?,)+))
            }

            const PARSES_FROM_BYTES: bool = $($name::PARSES_FROM_BYTES &&)+ true;

            #[inline(always)]
            fn parse_from_bytes<D: Decoder<Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
                let mut used = 0;
                let value = ($({
                    let (value, len) = $name::parse_from_bytes::<D>(bytes.get(used..)?)?;
                    used += len;
                    value
                },)+);
                Some((value, used))
            }
        }

        impl<'de, Context, $($name: BorrowDecode<'de, Context>),+> BorrowDecode<'de, Context> for ($($name,)+) {
            fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                Ok(($($name::borrow_decode(decoder)?,)+))
            }

            const BORROW_PARSES_FROM_BYTES: bool = $($name::BORROW_PARSES_FROM_BYTES &&)+ true;

            #[inline(always)]
            fn borrow_parse_from_bytes<D: BorrowDecoder<'de, Context = Context>>(bytes: &[u8]) -> Option<(Self, usize)> {
                let mut used = 0;
                let value = ($({
                    let (value, len) = $name::borrow_parse_from_bytes::<D>(bytes.get(used..)?)?;
                    used += len;
                    value
                },)+);
                Some((value, used))
            }
        }
    )+};
}

tuple_impls! {
    (T0)
    (T0 T1)
    (T0 T1 T2)
    (T0 T1 T2 T3)
    (T0 T1 T2 T3 T4)
    (T0 T1 T2 T3 T4 T5)
    (T0 T1 T2 T3 T4 T5 T6)
    (T0 T1 T2 T3 T4 T5 T6 T7)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12 T13)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12 T13 T14)
    (T0 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12 T13 T14 T15)
}
