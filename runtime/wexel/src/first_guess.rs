//! The capacity [`encode_to_vec`](crate::encode_to_vec) starts with: the
//! size the last value of the same type and configuration took, rounded up
//! to a power of two. A program that encodes one kind of message after
//! another then allocates each vector once, at about its size, instead of
//! growing it from a fixed start; a size pass would cost more than the
//! growth it saves.
//!
//! The sizes live in a small table shared by all threads, one slot per
//! type (types whose keys collide share a slot, which costs only a worse
//! guess). A slot is written only when its size class changes, so threads
//! that encode messages of steady sizes only read it.

use alloc::vec::Vec;
#[cfg(target_has_atomic = "8")]
use core::sync::atomic::{AtomicU8, Ordering};

/// The least capacity to start with: most small messages fit.
const MIN_CAPACITY: usize = 128;
/// The most capacity to start with before the size is known.
const MAX_CAPACITY: usize = 1 << 16;

/// The number of slots: one cache line of size classes.
#[cfg(target_has_atomic = "8")]
const SLOTS: usize = 64;

/// Per slot, the base-2 logarithm of the capacity to start with, from
/// `MIN_CAPACITY` to `MAX_CAPACITY`; 0 until a value was encoded.
#[cfg(target_has_atomic = "8")]
static CLASSES: [AtomicU8; SLOTS] = [const { AtomicU8::new(0) }; SLOTS];

/// The guess for one encoding: the slot of its type and the capacity it
/// starts with.
pub(crate) struct Guess {
    #[cfg(target_has_atomic = "8")]
    slot: &'static AtomicU8,
    capacity: usize,
}

impl Guess {
    /// The guess for `value`, of type `T`, in the configuration `C`: the
    /// size class of the last value of the type, or before the first, the
    /// value's size in memory between the least and the most capacity.
    #[inline]
    pub(crate) fn of<T: ?Sized, C>(value: &T) -> Self {
        let first = core::mem::size_of_val(value).clamp(MIN_CAPACITY, MAX_CAPACITY);
        #[cfg(target_has_atomic = "8")]
        {
            // The address of the type's name tells types apart without a
            // `'static` bound; names are at least a few bytes apart.
            let key = core::any::type_name::<(*const T, C)>().as_ptr() as usize;
            let slot = &CLASSES[(key >> 3) % SLOTS];
            let class = slot.load(Ordering::Relaxed);
            Self {
                slot,
                capacity: if class == 0 { first } else { remembered(class) },
            }
        }
        #[cfg(not(target_has_atomic = "8"))]
        Self { capacity: first }
    }

    /// The capacity to start with.
    #[inline]
    pub(crate) fn capacity(&self) -> usize {
        self.capacity
    }

    /// Returns `bytes`, the encoding, after noting its size for the next
    /// guess when it was not close to this one: when the vector grew, or
    /// when the guess was more than four times the size (after a much
    /// larger value of the type), in which case the vector is shrunk to fit.
    #[inline]
    pub(crate) fn settle(self, mut bytes: Vec<u8>) -> Vec<u8> {
        let len = bytes.len();
        if len > self.capacity || (self.capacity > MIN_CAPACITY && self.capacity / 4 > len) {
            #[cfg(target_has_atomic = "8")]
            self.slot.store(class_of(len), Ordering::Relaxed);
            if bytes.capacity() / 4 > len {
                shrink(&mut bytes);
            }
        }
        bytes
    }
}

/// The capacity of the size class `class`. Out of line, so that choosing
/// between it and the first guess is a branch: a type whose values fit the
/// first guess then allocates without waiting for the table.
#[cfg(target_has_atomic = "8")]
#[inline(never)]
fn remembered(class: u8) -> usize {
    1 << class
}

/// Gives back a vector's unused capacity: out of line, as it is rare.
#[cold]
#[inline(never)]
fn shrink(bytes: &mut Vec<u8>) {
    bytes.shrink_to_fit();
}

/// The size class of `len` bytes: the base-2 logarithm of the least power
/// of two at or above it, between those of the least and the most capacity.
#[cfg(target_has_atomic = "8")]
#[inline]
fn class_of(len: usize) -> u8 {
    let class = usize::BITS - (len.max(MIN_CAPACITY) - 1).leading_zeros();
    class.min(MAX_CAPACITY.trailing_zeros()) as u8
}

#[cfg(all(test, target_has_atomic = "8"))]
mod tests {
    use super::*;

    #[test]
    fn a_size_class_is_the_power_of_two_at_or_above_it_within_the_bounds() {
        for (len, capacity) in [
            (0, 128),
            (1, 128),
            (128, 128),
            (129, 256),
            (256, 256),
            (450, 512),
            (65_535, 65_536),
            (65_536, 65_536),
            (65_537, 65_536),
            (usize::MAX, 65_536),
        ] {
            assert_eq!(1usize << class_of(len), capacity, "{len} bytes");
        }
    }
}
