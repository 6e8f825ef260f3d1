//! Integers in both encodings of the format, for the integer impls, length
//! prefixes and enum tags.
//!
//! A variable-length integer is one of:
//!
//! | first byte | then | value |
//! |---|---|---|
//! | `0x00..=0xEF` | nothing | the byte: 0 to 239 |
//! | `0xF0..=0xF7` | one byte `b` | 240 + (the first byte's low 3 bits × 256 + `b`): 240 to 2287 |
//! | `0xF8..=0xFE` | 2 to 8 bytes (the first byte − 0xF6) | the value, in the configured byte order |
//! | `0xFF` | 16 bytes | the value (a `u128`, `i128` at or above 2^64) |
//!
//! The encoding of a value is the shortest that holds it: a payload of `n`
//! bytes is used only for a value that needs all `n` (a 2-byte payload for
//! 2288 and up), and any other form fails to decode with
//! [`DecodeError::NonCanonicalInteger`]. A form whose value cannot fit the
//! type read (a payload wider than the type, or a value past its range) is
//! [`DecodeError::IntegerOutOfRange`]. Signed integers are zigzag-mapped to
//! unsigned ones first (0, −1, 1, −2, … become 0, 1, 2, 3, …), so that
//! small magnitudes of either sign stay short.

use alloc::vec::Vec;

mod put;

pub(crate) use put::PutNumber;

use crate::de::{read_array, Decoder};
use crate::enc::Encoder;
use crate::error::{DecodeError, EncodeError};

/// The largest value of one byte.
const ONE_BYTE_MAX: u8 = 0xef;
/// The first prefix of the two-byte forms.
const TWO_BYTE_PREFIX: u8 = 0xf0;
/// The first value of the two-byte forms.
const TWO_BYTE_MIN: u64 = 240;
/// The first value that takes a payload.
const PAYLOAD_MIN: u64 = 2288;
/// The prefix of a payload of `n` bytes is `PAYLOAD_PREFIX_BASE + n` (2 to 8).
const PAYLOAD_PREFIX_BASE: u8 = 0xf6;
/// The prefix of a 16-byte payload.
const WIDE_PREFIX: u8 = 0xff;

/// Writes `value` as a variable-length integer.
#[inline]
pub(crate) fn write_varint<E: Encoder + ?Sized>(value: u64, encoder: &mut E) -> Result<(), EncodeError> {
    if value <= u64::from(ONE_BYTE_MAX) {
        return encoder.write_byte(value as u8);
    }
    if value < PAYLOAD_MIN {
        let offset = value - TWO_BYTE_MIN;
        return encoder.write(&[TWO_BYTE_PREFIX | (offset >> 8) as u8, offset as u8]);
    }
    write_payload(value, encoder)
}

/// Writes a value of 2288 or more: its prefix, then the bytes it needs.
#[inline]
fn write_payload<E: Encoder + ?Sized>(value: u64, encoder: &mut E) -> Result<(), EncodeError> {
    // At least 2 bytes: the value is 2288 or more.
    let width = (71 - value.leading_zeros() as usize) / 8;
    let mut bytes = [0u8; 9];
    bytes[0] = PAYLOAD_PREFIX_BASE + width as u8;
    // All eight bytes are copied and the first `width` kept: a big-endian
    // payload is shifted to the front first.
    bytes[1..].copy_from_slice(&if E::CONFIG.big_endian() {
        (value << (8 * (8 - width))).to_be_bytes()
    } else {
        value.to_le_bytes()
    });
    encoder.write_prefix(&bytes, 1 + width)
}

/// Writes a `u128` as a variable-length integer.
#[inline]
pub(crate) fn write_varint_u128<E: Encoder + ?Sized>(value: u128, encoder: &mut E) -> Result<(), EncodeError> {
    match u64::try_from(value) {
        Ok(small) => write_varint(small, encoder),
        Err(_) => {
            let mut bytes = [0u8; 17];
            bytes[0] = WIDE_PREFIX;
            bytes[1..].copy_from_slice(&if E::CONFIG.big_endian() {
                value.to_be_bytes()
            } else {
                value.to_le_bytes()
            });
            encoder.write(&bytes)
        }
    }
}

/// The largest value of a variable-length integer of at most `width`
/// payload bytes (2, 4 or 8): that of the unsigned type of that width.
#[inline(always)]
const fn width_max(width: usize) -> u64 {
    u64::MAX >> (64 - 8 * width)
}

/// Reads a variable-length integer of at most `WIDTH` payload bytes (2, 4 or
/// 8: the width of the type read), so at most [`width_max`]`(WIDTH)`;
/// `type_name` names the type in errors.
///
/// Inlined where a field or tag is read: a value below 240 takes one
/// comparison, and a longer form that the decoder's buffer holds whole
/// (with 8 bytes after its prefix) is parsed from it in one step. A decoder
/// without a buffer (a reader) reads by parts; anything else, the input's
/// end or an invalid form, is read out of line by [`read_varint_checked`],
/// which reports what is wrong.
#[inline(always)]
pub(crate) fn read_varint<D: Decoder + ?Sized, const WIDTH: usize>(
    decoder: &mut D,
    type_name: &'static str,
) -> Result<u64, DecodeError> {
    let input = decoder.buffered();
    match input.first() {
        Some(&first) if first <= ONE_BYTE_MAX => {
            decoder.consume(1);
            return Ok(u64::from(first));
        }
        // A decoder without a buffer (a reader) reads every form by parts.
        None => return read_varint_by_parts(decoder, WIDTH, type_name),
        Some(_) => {}
    }
    let (value, used) = parse_long_form::<D, WIDTH>(input);
    if used != 0 {
        decoder.consume(used);
        return Ok(value);
    }
    read_varint_checked(decoder, WIDTH, width_max(WIDTH), type_name)
}

/// Reads a length prefix: a `u64` in the decoder's configuration, "length"
/// in errors. As [`read_varint`], but only the one-byte form is read inline
/// and the others, rare for a length, out of line, so that the decode of a
/// string or a collection stays small enough to inline into a loop over
/// many of them.
#[inline(always)]
pub(crate) fn read_length<D: Decoder + ?Sized>(decoder: &mut D) -> Result<u64, DecodeError> {
    if D::CONFIG.fixed() {
        return u64::read(decoder, "length");
    }
    match decoder.buffered().first() {
        Some(&first) if first <= ONE_BYTE_MAX => {
            decoder.consume(1);
            Ok(u64::from(first))
        }
        None => read_varint_by_parts(decoder, 8, "length"),
        Some(_) => read_long_length(decoder),
    }
}

/// The forms of a length prefix of two bytes or more, for [`read_length`].
#[inline(never)]
fn read_long_length<D: Decoder + ?Sized>(decoder: &mut D) -> Result<u64, DecodeError> {
    let (value, used) = parse_long_form::<D, 8>(decoder.buffered());
    if used != 0 {
        decoder.consume(used);
        return Ok(value);
    }
    read_varint_checked(decoder, 8, u64::MAX, "length")
}

/// The value of the form of two bytes or more at the front of `input` and
/// the bytes it takes, for [`read_varint`], when `input` holds it whole
/// (with 8 bytes after a prefix that announces a payload) and it is valid
/// for a type of `WIDTH` bytes; `(0, 0)` otherwise. Inlined: out of line,
/// the call and its result took more than the parse.
#[inline(always)]
fn parse_long_form<D: Decoder + ?Sized, const WIDTH: usize>(input: &[u8]) -> (u64, usize) {
    match input {
        [first @ TWO_BYTE_PREFIX..=0xf7, second, ..] => {
            (TWO_BYTE_MIN + ((u64::from(first & 0x07) << 8) | u64::from(*second)), 2)
        }
        [first @ 0xf8..=0xff, rest @ ..] => {
            // 2 to 9 for 0xF8 to 0xFF: the 16 bytes of 0xFF are wider
            // than any type read here, so it fails with every other form
            // wider than the type.
            let width = usize::from(first - PAYLOAD_PREFIX_BASE);
            match rest.first_chunk::<8>() {
                Some(payload) if width <= WIDTH => {
                    let value = payload_value::<D>(*payload, width);
                    if value < payload_min(width) {
                        return (0, 0);
                    }
                    (value, 1 + width)
                }
                _ => (0, 0),
            }
        }
        _ => (0, 0),
    }
}

/// [`read_varint`] of any form, with every check: from the decoder's buffer
/// when it holds the whole form, else a part at a time.
#[cold]
#[inline(never)]
fn read_varint_checked<D: Decoder + ?Sized>(
    decoder: &mut D,
    max_width: usize,
    max: u64,
    type_name: &'static str,
) -> Result<u64, DecodeError> {
    let value = match decoder.buffered() {
        [first, ..] if *first <= ONE_BYTE_MAX => {
            let value = u64::from(*first);
            decoder.consume(1);
            value
        }
        [first, second, ..] if *first < PAYLOAD_PREFIX_BASE + 2 => {
            let value = TWO_BYTE_MIN + ((u64::from(first & 0x07) << 8) | u64::from(*second));
            decoder.consume(2);
            value
        }
        [first, rest @ ..] if *first != WIDE_PREFIX && rest.len() >= 8 => {
            let width = usize::from(first - PAYLOAD_PREFIX_BASE);
            if width > max_width {
                return Err(DecodeError::IntegerOutOfRange { type_name });
            }
            let mut payload = [0u8; 8];
            payload.copy_from_slice(&rest[..8]);
            let value = payload_value::<D>(payload, width);
            if value < payload_min(width) {
                return Err(DecodeError::NonCanonicalInteger { type_name });
            }
            decoder.consume(1 + width);
            value
        }
        _ => read_varint_by_parts(decoder, max_width, type_name)?,
    };
    if value > max {
        return Err(DecodeError::IntegerOutOfRange { type_name });
    }
    Ok(value)
}

/// The value of the first `width` bytes of `payload`, in the decoder's byte order.
#[inline(always)]
fn payload_value<D: Decoder + ?Sized>(payload: [u8; 8], width: usize) -> u64 {
    let unused = 8 * (8 - width) as u32;
    if D::CONFIG.big_endian() {
        u64::from_be_bytes(payload) >> unused
    } else {
        // Shifting the unused high bytes out and back clears them.
        (u64::from_le_bytes(payload) << unused) >> unused
    }
}

/// [`read_varint`] through the decoder's `read`, a part at a time: for a
/// stream, or a form that the buffer does not hold whole.
#[inline(never)]
fn read_varint_by_parts<D: Decoder + ?Sized>(
    decoder: &mut D,
    max_width: usize,
    type_name: &'static str,
) -> Result<u64, DecodeError> {
    let [first] = read_array::<1, D>(decoder)?;
    rest_of_varint(decoder, first, max_width, type_name)
}

/// Reads what follows the first byte `first` of a variable-length integer.
fn rest_of_varint<D: Decoder + ?Sized>(
    decoder: &mut D,
    first: u8,
    max_width: usize,
    type_name: &'static str,
) -> Result<u64, DecodeError> {
    if first <= ONE_BYTE_MAX {
        Ok(u64::from(first))
    } else if first < PAYLOAD_PREFIX_BASE + 2 {
        let [low] = read_array::<1, D>(decoder)?;
        Ok(TWO_BYTE_MIN + ((u64::from(first & 0x07) << 8) | u64::from(low)))
    } else {
        read_payload(decoder, first, max_width, type_name)
    }
}

/// Reads the payload announced by the prefix `first` (0xF8 or above).
fn read_payload<D: Decoder + ?Sized>(
    decoder: &mut D,
    first: u8,
    max_width: usize,
    type_name: &'static str,
) -> Result<u64, DecodeError> {
    // 0xFF announces 16 bytes, which no type read here holds.
    let width = if first == WIDE_PREFIX {
        16
    } else {
        usize::from(first - PAYLOAD_PREFIX_BASE)
    };
    if width > max_width {
        return Err(DecodeError::IntegerOutOfRange { type_name });
    }
    let mut payload = [0u8; 8];
    decoder.read(&mut payload[..width])?;
    let value = if D::CONFIG.big_endian() {
        payload_value::<D>(payload, width)
    } else {
        u64::from_le_bytes(payload)
    };
    if value < payload_min(width) {
        return Err(DecodeError::NonCanonicalInteger { type_name });
    }
    Ok(value)
}

/// The least value a payload of `width` bytes (2 to 8) may hold.
#[inline]
fn payload_min(width: usize) -> u64 {
    if width == 2 {
        PAYLOAD_MIN
    } else {
        1 << (8 * (width - 1))
    }
}

/// Reads a `u128` as a variable-length integer.
pub(crate) fn read_varint_u128<D: Decoder + ?Sized>(
    decoder: &mut D,
    type_name: &'static str,
) -> Result<u128, DecodeError> {
    let first = match decoder.buffered().first() {
        Some(&first) if first != WIDE_PREFIX => return read_varint::<D, 8>(decoder, type_name).map(u128::from),
        _ => read_array::<1, D>(decoder)?[0],
    };
    if first != WIDE_PREFIX {
        return rest_of_varint(decoder, first, 8, type_name).map(u128::from);
    }
    let bytes = read_array::<16, D>(decoder)?;
    let value = if D::CONFIG.big_endian() {
        u128::from_be_bytes(bytes)
    } else {
        u128::from_le_bytes(bytes)
    };
    if value <= u128::from(u64::MAX) {
        return Err(DecodeError::NonCanonicalInteger { type_name });
    }
    Ok(value)
}

/// The value of the variable-length integer at the front of `bytes` and the
/// bytes it takes, as [`read_varint`] reads it, when `bytes` holds it whole
/// (with 8 bytes after a prefix that announces a payload) and it is valid.
/// `None` leaves the rest to `read_varint`, which reports what is wrong.
#[inline(always)]
fn parse_varint<D: Decoder + ?Sized>(bytes: &[u8], max_width: usize, max: u64) -> Option<(u64, usize)> {
    // The forms of up to 4 bytes have arms of their own, so that the bytes
    // taken are a constant of the arm rather than computed from the prefix:
    // a loop over many values then does not wait for each prefix to know
    // where the next value starts. (More such arms measured slower: the
    // match becomes a jump table.)
    let (value, used) = match bytes {
        [first, ..] if *first <= ONE_BYTE_MAX => (u64::from(*first), 1),
        [0xf8, rest @ ..] => parse_payload::<D, 2>(rest, max_width)?,
        [0xf9, rest @ ..] => parse_payload::<D, 3>(rest, max_width)?,
        [first, second, ..] if *first < PAYLOAD_PREFIX_BASE + 2 => {
            (TWO_BYTE_MIN + ((u64::from(first & 0x07) << 8) | u64::from(*second)), 2)
        }
        [first @ 0xfa..=0xfe, rest @ ..] => {
            let width = usize::from(first - PAYLOAD_PREFIX_BASE);
            let payload = *rest.first_chunk::<8>()?;
            if width > max_width {
                return None;
            }
            let value = payload_value::<D>(payload, width);
            if value < payload_min(width) {
                return None;
            }
            (value, 1 + width)
        }
        _ => return None,
    };
    if value > max {
        return None;
    }
    Some((value, used))
}

/// The value of a `WIDTH`-byte payload at the front of `rest` and the bytes
/// its form takes, for [`parse_varint`]: `None` when `rest` holds fewer
/// than 8 bytes, the type read is narrower, or the form is not the shortest.
#[inline(always)]
fn parse_payload<D: Decoder + ?Sized, const WIDTH: usize>(rest: &[u8], max_width: usize) -> Option<(u64, usize)> {
    let payload = *rest.first_chunk::<8>()?;
    if WIDTH > max_width {
        return None;
    }
    let value = payload_value::<D>(payload, WIDTH);
    if value < payload_min(WIDTH) {
        return None;
    }
    Some((value, 1 + WIDTH))
}

/// How many values [`read_many`] gathers before it appends them.
const BATCH: usize = 32;

/// The longest form of a number: a prefix and a 16-byte payload.
const WINDOW: usize = 17;

/// Reads numbers into `elements` until it holds `count` (which its capacity
/// allows): [`Decode::decode_extend`](crate::de::Decode::decode_extend) of
/// the number types. The values the decoder's buffer holds whole are read
/// from it with the position in a local and appended a batch at a time;
/// anything else (the input's end, a wide `u128`, an invalid form) is read
/// by [`Int::read`], so that the values and errors are those of reading one
/// by one.
#[inline]
pub(crate) fn read_many<T: Int + Default, D: Decoder + ?Sized>(
    decoder: &mut D,
    elements: &mut Vec<T>,
    count: usize,
    type_name: &'static str,
) -> Result<(), DecodeError> {
    if let Some(width) = T::fixed_width::<D>() {
        // Each value is `width` bytes: those the buffer holds are converted
        // in one pass.
        let input = decoder.buffered();
        let taken = count.saturating_sub(elements.len()).min(input.len() / width);
        let bytes = input.get(..taken * width).unwrap_or(&[]);
        elements.extend(
            bytes
                .chunks_exact(width)
                .map(|bytes| T::parse::<D>(bytes).map_or_else(T::default, |(value, _)| value)),
        );
        decoder.consume(taken * width);
    }
    while elements.len() < count {
        let input = decoder.buffered();
        let mut batch = [T::default(); BATCH];
        let wanted = (count - elements.len()).min(BATCH);
        let (parsed, used) = T::parse_into::<D>(input, &mut batch[..wanted]);
        elements.extend_from_slice(batch.get(..parsed).unwrap_or(&[]));
        decoder.consume(used);
        if parsed < wanted {
            elements.push(T::read(decoder, type_name)?);
        }
    }
    Ok(())
}

/// Parses values with `T::parse` into `out` from the front of `input`, as
/// many as it holds whole and valid, up to `out.len()`; gives how many and
/// the bytes they took. While the bytes left are as long as the longest
/// form, `parse` checks no lengths, and moving past a value none either.
/// The last bytes of the buffer, fewer than that, are parsed as they are by
/// the second loop (which refuses again a form the first refused).
#[inline(always)]
fn parse_each<T: Int, D: Decoder + ?Sized>(input: &[u8], out: &mut [T]) -> (usize, usize) {
    let mut parsed = 0;
    let mut rest = input;
    while let Some(slot) = out.get_mut(parsed) {
        let Some(window) = rest.first_chunk::<WINDOW>() else {
            break;
        };
        let Some((value, len)) = T::parse::<D>(window) else {
            break;
        };
        *slot = value;
        parsed += 1;
        rest = rest.get(len..).unwrap_or(&[]);
    }
    while let Some(slot) = out.get_mut(parsed) {
        let Some((value, len)) = T::parse::<D>(rest) else {
            break;
        };
        *slot = value;
        parsed += 1;
        rest = rest.get(len..).unwrap_or(&[]);
    }
    (parsed, input.len() - rest.len())
}

/// [`parse_each`] for the variable-length integers of at most `WIDTH`
/// payload bytes, which `value` turns into a `T` (`None` when it does not
/// fit): a form of one, two, three or four bytes is parsed in a loop of its
/// own for as long as the values that follow take the same form, so that
/// sorted or similar values branch once per value, and each such loop
/// checks the bytes left against its own form's length only. Other forms
/// are parsed one at a time. It stops at the first value that is not whole
/// in `input` or not valid, and leaves it, and any after it, to the caller.
///
/// Each loop of a form leaves for the next form only on a prefix outside
/// its own, which the choice of loop then sends to the loop of that prefix,
/// whose first round takes the value or stops: so every round of the outer
/// loop takes a value or ends the parse.
#[inline(always)]
fn parse_varint_runs<T, D: Decoder + ?Sized, const WIDTH: usize>(
    input: &[u8],
    out: &mut [T],
    value: impl Fn(u64) -> Option<T>,
) -> (usize, usize) {
    let mut parsed = 0;
    let mut rest = input;
    'forms: loop {
        let Some(&first) = rest.first() else {
            break;
        };
        if first <= ONE_BYTE_MAX {
            loop {
                let (Some(slot), Some(&first)) = (out.get_mut(parsed), rest.first()) else {
                    break 'forms;
                };
                if first > ONE_BYTE_MAX {
                    continue 'forms;
                }
                let Some(converted) = value(u64::from(first)) else {
                    break 'forms;
                };
                *slot = converted;
                parsed += 1;
                rest = rest.get(1..).unwrap_or(&[]);
            }
        } else if first < PAYLOAD_PREFIX_BASE + 2 {
            loop {
                let (Some(slot), Some(&[first, second])) = (out.get_mut(parsed), rest.first_chunk::<2>()) else {
                    break 'forms;
                };
                if first & 0xf8 != TWO_BYTE_PREFIX {
                    continue 'forms;
                }
                let wide = TWO_BYTE_MIN + ((u64::from(first & 0x07) << 8) | u64::from(second));
                let Some(converted) = value(wide) else {
                    break 'forms;
                };
                *slot = converted;
                parsed += 1;
                rest = rest.get(2..).unwrap_or(&[]);
            }
        } else if first == 0xf8 && WIDTH >= 2 {
            loop {
                let (Some(slot), Some(&[first, a, b])) = (out.get_mut(parsed), rest.first_chunk::<3>()) else {
                    break 'forms;
                };
                if first != 0xf8 {
                    continue 'forms;
                }
                let wide = u64::from(if D::CONFIG.big_endian() {
                    u16::from_be_bytes([a, b])
                } else {
                    u16::from_le_bytes([a, b])
                });
                let (true, Some(converted)) = (wide >= PAYLOAD_MIN, value(wide)) else {
                    break 'forms;
                };
                *slot = converted;
                parsed += 1;
                rest = rest.get(3..).unwrap_or(&[]);
            }
        } else if first == 0xf9 && WIDTH >= 3 {
            loop {
                let (Some(slot), Some(form)) = (out.get_mut(parsed), rest.first_chunk::<4>()) else {
                    break 'forms;
                };
                if form[0] != 0xf9 {
                    continue 'forms;
                }
                // The prefix and the 3 payload bytes, loaded at once.
                let wide = u64::from(if D::CONFIG.big_endian() {
                    u32::from_be_bytes(*form) & 0x00ff_ffff
                } else {
                    u32::from_le_bytes(*form) >> 8
                });
                let (true, Some(converted)) = (wide >= 1 << 16, value(wide)) else {
                    break 'forms;
                };
                *slot = converted;
                parsed += 1;
                rest = rest.get(4..).unwrap_or(&[]);
            }
        } else if first >= 0xfa {
            // Payloads of 4 to 8 bytes, in a loop of their own too, their
            // width taken from the prefix; one wider than the type (16
            // bytes) is left to the caller.
            loop {
                let (Some(slot), Some(&[first, payload @ ..])) = (out.get_mut(parsed), rest.first_chunk::<9>()) else {
                    break 'forms;
                };
                if first < 0xfa {
                    continue 'forms;
                }
                let width = usize::from(first.wrapping_sub(PAYLOAD_PREFIX_BASE));
                if width > WIDTH {
                    break 'forms;
                }
                let wide = payload_value::<D>(payload, width);
                let (true, Some(converted)) = (wide >= payload_min(width), value(wide)) else {
                    break 'forms;
                };
                *slot = converted;
                parsed += 1;
                rest = rest.get(1 + width..).unwrap_or(&[]);
            }
        } else {
            // A 3-byte payload for a `u16`: left to the caller.
            break;
        }
    }
    (parsed, input.len() - rest.len())
}

/// Zigzag mapping of a signed integer: 0, −1, 1, −2, … to 0, 1, 2, 3, …
#[inline(always)]
pub(crate) fn zigzag(value: i64) -> u64 {
    ((value << 1) ^ (value >> 63)) as u64
}

/// The inverse of [`zigzag`].
#[inline(always)]
pub(crate) fn unzigzag(value: u64) -> i64 {
    ((value >> 1) as i64) ^ -((value & 1) as i64)
}

/// [`zigzag`] for `i128`.
#[inline(always)]
pub(crate) fn zigzag_128(value: i128) -> u128 {
    ((value << 1) ^ (value >> 127)) as u128
}

/// [`unzigzag`] for `i128`.
#[inline(always)]
pub(crate) fn unzigzag_128(value: u128) -> i128 {
    ((value >> 1) as i128) ^ -((value & 1) as i128)
}

/// Writes and reads one integer type in the configured encoding. Implemented
/// for the unsigned types and, through zigzag, the signed ones.
pub(crate) trait Int: Sized + Copy {
    fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError>;
    fn read<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<Self, DecodeError>;

    /// The value at the front of `bytes` and the bytes it takes, as `read`
    /// reads it, when `bytes` holds a valid one whole; `None` leaves it to
    /// `read` (see [`read_many`]).
    fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)>;

    /// The width of every value in the decoder's configuration, when it is
    /// fixed and every form of it is a valid value, so that `parse` of that
    /// many bytes never fails: the floats always, the integers of the
    /// fixed-width configuration whose wire width is their own.
    #[inline(always)]
    fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
        None
    }

    /// Parses values as `parse` does into `out` from the front of `input`,
    /// as many as it holds whole and valid, up to `out.len()`; gives how
    /// many and the bytes they took (see [`read_many`]).
    #[inline(always)]
    fn parse_into<D: Decoder + ?Sized>(input: &[u8], out: &mut [Self]) -> (usize, usize) {
        parse_each::<Self, D>(input, out)
    }
}

/// Fixed-width bytes of an integer in `config`'s byte order.
macro_rules! fixed_bytes {
    ($config:expr, $value:expr) => {
        if $config.big_endian() {
            $value.to_be_bytes()
        } else {
            $value.to_le_bytes()
        }
    };
}

/// `Int` for the unsigned types up to 64 bits: `$ty` travels as a fixed
/// `$wire` (its own width, or `u64` for `usize`) or a variable-length
/// integer of at most `$width` payload bytes.
macro_rules! unsigned_ints {
    ($($ty:ty as $wire:ty, $width:literal;)*) => {$(
        impl Int for $ty {
            #[inline]
            fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError> {
                if E::CONFIG.fixed() {
                    encoder.write(&fixed_bytes!(E::CONFIG, self as $wire))
                } else {
                    write_varint(self as u64, encoder)
                }
            }

            #[inline(always)]
            fn read<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<Self, DecodeError> {
                let wide = if D::CONFIG.fixed() {
                    let bytes = read_array(decoder)?;
                    (if D::CONFIG.big_endian() { <$wire>::from_be_bytes(bytes) } else { <$wire>::from_le_bytes(bytes) })
                        as u64
                } else {
                    read_varint::<D, $width>(decoder, type_name)?
                };
                <$ty>::try_from(wide).map_err(|_| DecodeError::IntegerOutOfRange { type_name })
            }

            #[inline(always)]
            fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)> {
                let (wide, used) = if D::CONFIG.fixed() {
                    let bytes = *bytes.first_chunk()?;
                    let wide = if D::CONFIG.big_endian() { <$wire>::from_be_bytes(bytes) } else { <$wire>::from_le_bytes(bytes) };
                    (wide as u64, core::mem::size_of::<$wire>())
                } else {
                    parse_varint::<D>(bytes, $width, <$wire>::MAX as u64)?
                };
                Some((<$ty>::try_from(wide).ok()?, used))
            }

            #[inline(always)]
            fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
                let width = core::mem::size_of::<$wire>();
                (D::CONFIG.fixed() && width == core::mem::size_of::<$ty>()).then_some(width)
            }

            #[inline(always)]
            fn parse_into<D: Decoder + ?Sized>(input: &[u8], out: &mut [Self]) -> (usize, usize) {
                if D::CONFIG.fixed() {
                    parse_each::<Self, D>(input, out)
                } else {
                    parse_varint_runs::<Self, D, $width>(input, out, |wide| <$ty>::try_from(wide).ok())
                }
            }
        }
    )*};
}

unsigned_ints! {
    u16 as u16, 2;
    u32 as u32, 4;
    u64 as u64, 8;
    usize as u64, 8;
}

/// `Int` for the signed types up to 64 bits, through the unsigned type of
/// their wire width.
macro_rules! signed_ints {
    ($($ty:ty as $wire:ty, $unsigned:ty;)*) => {$(
        impl Int for $ty {
            #[inline]
            fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError> {
                if E::CONFIG.fixed() {
                    encoder.write(&fixed_bytes!(E::CONFIG, self as $wire))
                } else {
                    write_varint(zigzag(self as i64), encoder)
                }
            }

            #[inline(always)]
            fn read<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<Self, DecodeError> {
                let wide = if D::CONFIG.fixed() {
                    let bytes = read_array(decoder)?;
                    (if D::CONFIG.big_endian() { <$wire>::from_be_bytes(bytes) } else { <$wire>::from_le_bytes(bytes) })
                        as i64
                } else {
                    // The zigzag image of the wire type's range is the
                    // unsigned type's range.
                    unzigzag(<$unsigned as WireUnsigned>::read_wire(decoder, type_name)?)
                };
                <$ty>::try_from(wide).map_err(|_| DecodeError::IntegerOutOfRange { type_name })
            }

            #[inline(always)]
            fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)> {
                let (wide, used) = if D::CONFIG.fixed() {
                    let bytes = *bytes.first_chunk()?;
                    let wide = if D::CONFIG.big_endian() { <$wire>::from_be_bytes(bytes) } else { <$wire>::from_le_bytes(bytes) };
                    (wide as i64, core::mem::size_of::<$wire>())
                } else {
                    let (zigzagged, used) = <$unsigned as WireUnsigned>::parse_wire::<D>(bytes)?;
                    (unzigzag(zigzagged), used)
                };
                Some((<$ty>::try_from(wide).ok()?, used))
            }

            #[inline(always)]
            fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
                let width = core::mem::size_of::<$wire>();
                (D::CONFIG.fixed() && width == core::mem::size_of::<$ty>()).then_some(width)
            }

            #[inline(always)]
            fn parse_into<D: Decoder + ?Sized>(input: &[u8], out: &mut [Self]) -> (usize, usize) {
                if D::CONFIG.fixed() {
                    parse_each::<Self, D>(input, out)
                } else {
                    parse_varint_runs::<Self, D, { core::mem::size_of::<$unsigned>() }>(input, out, |zigzagged| {
                        <$ty>::try_from(unzigzag(zigzagged)).ok()
                    })
                }
            }
        }
    )*};
}

/// The variable-length form of an unsigned wire type, for the signed types.
trait WireUnsigned {
    fn read_wire<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<u64, DecodeError>;
    fn parse_wire<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(u64, usize)>;
}

macro_rules! wire_unsigned {
    ($($ty:ty, $width:literal;)*) => {$(
        impl WireUnsigned for $ty {
            #[inline(always)]
            fn read_wire<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<u64, DecodeError> {
                read_varint::<D, $width>(decoder, type_name)
            }

            #[inline(always)]
            fn parse_wire<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(u64, usize)> {
                parse_varint::<D>(bytes, $width, <$ty>::MAX as u64)
            }
        }
    )*};
}

wire_unsigned! {
    u16, 2;
    u32, 4;
    u64, 8;
}

signed_ints! {
    i16 as i16, u16;
    i32 as i32, u32;
    i64 as i64, u64;
    isize as i64, u64;
}

impl Int for u128 {
    #[inline]
    fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError> {
        if E::CONFIG.fixed() {
            encoder.write(&fixed_bytes!(E::CONFIG, self))
        } else {
            write_varint_u128(self, encoder)
        }
    }

    #[inline]
    fn read<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<Self, DecodeError> {
        if D::CONFIG.fixed() {
            let bytes = read_array(decoder)?;
            Ok(if D::CONFIG.big_endian() {
                u128::from_be_bytes(bytes)
            } else {
                u128::from_le_bytes(bytes)
            })
        } else {
            read_varint_u128(decoder, type_name)
        }
    }

    #[inline(always)]
    fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)> {
        if D::CONFIG.fixed() {
            let bytes = *bytes.first_chunk()?;
            let value = if D::CONFIG.big_endian() {
                u128::from_be_bytes(bytes)
            } else {
                u128::from_le_bytes(bytes)
            };
            Some((value, 16))
        } else {
            // A value of 2^64 and up (prefix 0xFF) is left to `read`.
            parse_varint::<D>(bytes, 8, u64::MAX).map(|(value, used)| (u128::from(value), used))
        }
    }

    #[inline(always)]
    fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
        D::CONFIG.fixed().then_some(16)
    }
}

impl Int for i128 {
    #[inline]
    fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError> {
        if E::CONFIG.fixed() {
            encoder.write(&fixed_bytes!(E::CONFIG, self))
        } else {
            write_varint_u128(zigzag_128(self), encoder)
        }
    }

    #[inline]
    fn read<D: Decoder + ?Sized>(decoder: &mut D, type_name: &'static str) -> Result<Self, DecodeError> {
        if D::CONFIG.fixed() {
            let bytes = read_array(decoder)?;
            Ok(if D::CONFIG.big_endian() {
                i128::from_be_bytes(bytes)
            } else {
                i128::from_le_bytes(bytes)
            })
        } else {
            read_varint_u128(decoder, type_name).map(unzigzag_128)
        }
    }

    #[inline(always)]
    fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)> {
        if D::CONFIG.fixed() {
            let bytes = *bytes.first_chunk()?;
            let value = if D::CONFIG.big_endian() {
                i128::from_be_bytes(bytes)
            } else {
                i128::from_le_bytes(bytes)
            };
            Some((value, 16))
        } else {
            parse_varint::<D>(bytes, 8, u64::MAX).map(|(value, used)| (unzigzag_128(u128::from(value)), used))
        }
    }

    #[inline(always)]
    fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
        D::CONFIG.fixed().then_some(16)
    }
}

/// Writes `value` in the bytes `config` gives a fixed-width number: for the
/// floats, whose bits are never variable-length.
macro_rules! float_bits {
    ($($float:ty as $bits:ty;)*) => {$(
        impl Int for $float {
            #[inline]
            fn write<E: Encoder + ?Sized>(self, encoder: &mut E) -> Result<(), EncodeError> {
                encoder.write(&fixed_bytes!(E::CONFIG, self.to_bits()))
            }

            #[inline]
            fn read<D: Decoder + ?Sized>(decoder: &mut D, _type_name: &'static str) -> Result<Self, DecodeError> {
                let bytes = read_array(decoder)?;
                Ok(<$float>::from_bits(if D::CONFIG.big_endian() {
                    <$bits>::from_be_bytes(bytes)
                } else {
                    <$bits>::from_le_bytes(bytes)
                }))
            }

            #[inline(always)]
            fn parse<D: Decoder + ?Sized>(bytes: &[u8]) -> Option<(Self, usize)> {
                let bytes = *bytes.first_chunk()?;
                let bits = if D::CONFIG.big_endian() { <$bits>::from_be_bytes(bytes) } else { <$bits>::from_le_bytes(bytes) };
                Some((<$float>::from_bits(bits), core::mem::size_of::<$bits>()))
            }

            #[inline(always)]
            fn fixed_width<D: Decoder + ?Sized>() -> Option<usize> {
                Some(core::mem::size_of::<$bits>())
            }
        }
    )*};
}

float_bits! {
    f32 as u32;
    f64 as u64;
}
