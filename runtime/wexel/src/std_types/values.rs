//! Wrappers, cells, non-zero integers, time, ranges, `Bound` and `Result`.

use core::cell::{Cell, RefCell};
use core::cmp::Reverse;
use core::num::{NonZero, Saturating, Wrapping};
use core::ops::{Bound, Range, RangeFrom, RangeFull, RangeInclusive, RangeTo, RangeToInclusive};
use core::time::Duration;
#[cfg(feature = "std")]
use std::time::{SystemTime, UNIX_EPOCH};

use crate::enc::{Encode, Encoder};
use crate::error::{DecodeError, EncodeError};

// Wrappers and cells: as the value they hold.

encode_via! {
    [T: Encode] Wrapping<T> => |wrapping| &wrapping.0;
    [T: Encode] Saturating<T> => |saturating| &saturating.0;
    [T: Encode] Reverse<T> => |reverse| &reverse.0;
    [T: Encode + Copy] Cell<T> => |cell| cell.get();
}

decode_via! {
    [T] Wrapping<T> => T, |value| Ok(Wrapping(value));
    [T] Saturating<T> => T, |value| Ok(Saturating(value));
    [T] Reverse<T> => T, |value| Ok(Reverse(value));
    [T] Cell<T> => T, |value| Ok(Cell::new(value));
    [T] RefCell<T> => T, |value| Ok(RefCell::new(value));
}

/// A `RefCell` is encoded through a shared borrow; one that is mutably
/// borrowed meanwhile fails rather than panicking.
impl<T: Encode + ?Sized> Encode for RefCell<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.try_borrow()
            .map_err(|_| EncodeError::RefCellBorrowed)?
            .encode(encoder)
    }
}

/// Non-zero integers: as the integer; a zero is [`DecodeError::UnexpectedZero`].
macro_rules! non_zero_impls {
    ($($int:ty),* $(,)?) => {$(
        encode_via! {
            [] NonZero<$int> => |value| value.get();
        }

        decode_via! {
            [] NonZero<$int> => $int, |value| NonZero::new(value).ok_or(DecodeError::UnexpectedZero {
                type_name: concat!("NonZero<", stringify!($int), ">"),
            });
        }
    )*};
}

non_zero_impls!(u8, u16, u32, u64, u128, usize, i8, i16, i32, i64, i128, isize);

// Time: a `Duration` is its whole seconds as `u64`, then the nanoseconds
// below a second as `u32`; a `SystemTime` is the `Duration` since the Unix
// epoch, and a time before the epoch cannot be encoded.

/// The `Duration` of `secs` seconds and `nanos` nanoseconds, which must be below a second.
fn duration((secs, nanos): (u64, u32)) -> Result<Duration, DecodeError> {
    if nanos < 1_000_000_000 {
        Ok(Duration::new(secs, nanos))
    } else {
        Err(DecodeError::InvalidNanos(nanos))
    }
}

encode_via! {
    [] Duration => |duration| (duration.as_secs(), duration.subsec_nanos());
}

decode_via! {
    [] Duration => (u64, u32), duration;
}

#[cfg(feature = "std")]
impl Encode for SystemTime {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.duration_since(UNIX_EPOCH)
            .map_err(|_| EncodeError::TimeBeforeEpoch)?
            .encode(encoder)
    }
}

#[cfg(feature = "std")]
decode_via! {
    [] SystemTime => Duration, |since_epoch| UNIX_EPOCH.checked_add(since_epoch).ok_or(DecodeError::TimeOutOfRange);
}

// Ranges: their bounds in order. An exhausted `RangeInclusive` (one iterated
// to its end) is written as its bounds, so it decodes as not exhausted.

encode_via! {
    [T: Encode] Range<T> => |range| (&range.start, &range.end);
    [T: Encode] RangeInclusive<T> => |range| (range.start(), range.end());
    [T: Encode] RangeFrom<T> => |range| &range.start;
    [T: Encode] RangeTo<T> => |range| &range.end;
    [T: Encode] RangeToInclusive<T> => |range| &range.end;
    [] RangeFull => |_range| ();
}

decode_via! {
    [T] Range<T> => (T, T), |(start, end)| Ok(start..end);
    [T] RangeInclusive<T> => (T, T), |(start, end)| Ok(start..=end);
    [T] RangeFrom<T> => T, |start| Ok(start..);
    [T] RangeTo<T> => T, |end| Ok(..end);
    [T] RangeToInclusive<T> => T, |end| Ok(..=end);
    [] RangeFull => (), |()| Ok(..);
}

// `Bound` and `Result`: as the derived enums of the same variants.

enum_impls! {
    [T] Bound<T>, "Bound" { 0 => Included(T), 1 => Excluded(T) } { 2 => Unbounded }
    [T, E] Result<T, E>, "Result" { 0 => Ok(T), 1 => Err(E) } {}
}
