//! Numbers written to the front of a byte buffer, for the elements of a
//! sequence that an encoder takes in bulk (see
//! [`Encode::put`](crate::enc::Encode::put)): the bytes `Int::write` gives
//! in the same configuration, stored with the position in a local instead
//! of a call per part.
//!
//! A put may store bytes past the value's end, up to its most bytes: the
//! buffer is scratch there, and the next value overwrites them.

use super::{zigzag, zigzag_128, PAYLOAD_MIN, PAYLOAD_PREFIX_BASE, TWO_BYTE_MIN, TWO_BYTE_PREFIX, WIDE_PREFIX};
use crate::enc::Encoder;

/// Stores `value` as a variable-length integer at the front of `out` (9
/// bytes of room); `None` when `out` is shorter than the form.
#[inline(always)]
fn put_varint<E: Encoder + ?Sized>(value: u64, out: &mut [u8]) -> Option<usize> {
    if value < TWO_BYTE_MIN {
        *out.first_mut()? = value as u8;
        return Some(1);
    }
    if value < PAYLOAD_MIN {
        let offset = value - TWO_BYTE_MIN;
        *out.first_chunk_mut::<2>()? = [TWO_BYTE_PREFIX | (offset >> 8) as u8, offset as u8];
        return Some(2);
    }
    // As `write_payload`: all eight bytes stored, the first `width` kept.
    let width = (71 - value.leading_zeros() as usize) / 8;
    let [prefix, payload @ ..] = out.first_chunk_mut::<9>()?;
    *prefix = PAYLOAD_PREFIX_BASE + width as u8;
    *payload = if E::CONFIG.big_endian() {
        (value << (8 * (8 - width))).to_be_bytes()
    } else {
        value.to_le_bytes()
    };
    Some(1 + width)
}

/// [`put_varint`] of a `u128` (17 bytes of room).
#[inline(always)]
fn put_varint_u128<E: Encoder + ?Sized>(value: u128, out: &mut [u8]) -> Option<usize> {
    match u64::try_from(value) {
        Ok(small) => put_varint::<E>(small, out),
        Err(_) => {
            let [prefix, payload @ ..] = out.first_chunk_mut::<17>()?;
            *prefix = WIDE_PREFIX;
            *payload = if E::CONFIG.big_endian() {
                value.to_be_bytes()
            } else {
                value.to_le_bytes()
            };
            Some(17)
        }
    }
}

/// Stores the fixed-width bytes `bytes` at the front of `out`.
#[inline(always)]
fn put_fixed<const N: usize>(bytes: [u8; N], out: &mut [u8]) -> Option<usize> {
    *out.first_chunk_mut::<N>()? = bytes;
    Some(N)
}

/// A number that sequences put in bulk: its most bytes in any
/// configuration, and its put.
pub(crate) trait PutNumber: Copy {
    /// The most bytes `put` stores: the longer of the fixed-width and the
    /// variable-length form.
    const PUT_MAX: usize;

    /// Stores `self` as `Int::write` writes it in `E`'s configuration, at the
    /// front of `out`, and gives its length; `None` when `out` holds fewer
    /// than `PUT_MAX` bytes.
    fn put<E: Encoder + ?Sized>(self, out: &mut [u8]) -> Option<usize>;
}

/// `PutNumber` of the integers up to 64 bits: `$ty` travels as a fixed
/// `$wire` or as the variable-length form of `$varint`.
macro_rules! put_ints {
    ($($ty:ty as $wire:ty, $max:literal, |$value:ident| $varint:expr;)*) => {$(
        impl PutNumber for $ty {
            const PUT_MAX: usize = $max;

            #[inline(always)]
            fn put<E: Encoder + ?Sized>(self, out: &mut [u8]) -> Option<usize> {
                if E::CONFIG.fixed() {
                    let wire = self as $wire;
                    put_fixed(if E::CONFIG.big_endian() { wire.to_be_bytes() } else { wire.to_le_bytes() }, out)
                } else {
                    let $value = self;
                    put_varint::<E>($varint, out)
                }
            }
        }
    )*};
}

put_ints! {
    u16 as u16, 3, |value| u64::from(value);
    u32 as u32, 5, |value| u64::from(value);
    u64 as u64, 9, |value| value;
    usize as u64, 9, |value| value as u64;
    i16 as i16, 3, |value| zigzag(i64::from(value));
    i32 as i32, 5, |value| zigzag(i64::from(value));
    i64 as i64, 9, |value| zigzag(value);
    isize as i64, 9, |value| zigzag(value as i64);
}

impl PutNumber for u128 {
    const PUT_MAX: usize = 17;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(self, out: &mut [u8]) -> Option<usize> {
        if E::CONFIG.fixed() {
            put_fixed(
                if E::CONFIG.big_endian() {
                    self.to_be_bytes()
                } else {
                    self.to_le_bytes()
                },
                out,
            )
        } else {
            put_varint_u128::<E>(self, out)
        }
    }
}

impl PutNumber for i128 {
    const PUT_MAX: usize = 17;

    #[inline(always)]
    fn put<E: Encoder + ?Sized>(self, out: &mut [u8]) -> Option<usize> {
        if E::CONFIG.fixed() {
            put_fixed(
                if E::CONFIG.big_endian() {
                    self.to_be_bytes()
                } else {
                    self.to_le_bytes()
                },
                out,
            )
        } else {
            put_varint_u128::<E>(zigzag_128(self), out)
        }
    }
}

/// `PutNumber` of the floats: their bits, fixed-width in every configuration.
macro_rules! put_floats {
    ($($float:ty, $max:literal;)*) => {$(
        impl PutNumber for $float {
            const PUT_MAX: usize = $max;

            #[inline(always)]
            fn put<E: Encoder + ?Sized>(self, out: &mut [u8]) -> Option<usize> {
                let bits = self.to_bits();
                put_fixed(if E::CONFIG.big_endian() { bits.to_be_bytes() } else { bits.to_le_bytes() }, out)
            }
        }
    )*};
}

put_floats! {
    f32, 4;
    f64, 8;
}
