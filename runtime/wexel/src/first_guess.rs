//! The capacity [`encode_to_vec`](crate::encode_to_vec) starts with: the
//! size the last value of the same type and configuration took, rounded up
//! to a power of two. A program that encodes one kind of message after
//! another then allocates each vector once, at about its size, instead of
//! growing it from a fixed start by doubling; a size pass would cost more
//! than the growth it saves.
//!
//! The sizes live in a small table shared by all threads, one slot per
//! type (types whose keys collide share a slot, which costs only a worse
//! guess). A slot is written only when an encoding outgrew its guess or
//! used less than a quarter of it, so threads that encode messages of
//! steady sizes only read it; and a vector of the least capacity, where
//! most small messages end, is not looked at again.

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

/// The slot of one type in one configuration in the table of sizes.
#[derive(Clone, Copy)]
pub(crate) struct Slot {
    #[cfg(target_has_atomic = "8")]
    class: &'static AtomicU8,
}

impl Slot {
    /// The slot of the values of type `T` in the configuration `C`.
    #[inline(always)]
    pub(crate) fn of<T: ?Sized, C>() -> Self {
        #[cfg(target_has_atomic = "8")]
        {
            // The address of the type's name tells types apart without a
            // `'static` bound; names are at least a few bytes apart.
            let key = core::any::type_name::<(*const T, C)>().as_ptr() as usize;
            Self {
                class: &CLASSES[(key >> 3) % SLOTS],
            }
        }
        #[cfg(not(target_has_atomic = "8"))]
        Self {}
    }

    /// The capacity to start with: the size class of the last value of the
    /// slot's types, or before the first, `first` between the least and the
    /// most capacity.
    #[inline]
    fn capacity(self, first: usize) -> usize {
        #[cfg(target_has_atomic = "8")]
        {
            let class = self.class.load(Ordering::Relaxed);
            if class != 0 {
                return 1 << class;
            }
        }
        first.clamp(MIN_CAPACITY, MAX_CAPACITY)
    }

    /// An empty vector with the capacity to start encoding a value of the
    /// slot's types with; `first` (the value's size in memory) is the guess
    /// before the first value. The first guess is allocated before the table
    /// is read, so that a small message's allocation does not wait for it; a
    /// type whose values took more trades it for the size they took.
    #[inline(always)]
    pub(crate) fn start(self, first: usize) -> Vec<u8> {
        let bytes = Vec::with_capacity(first.clamp(MIN_CAPACITY, MAX_CAPACITY));
        #[cfg(target_has_atomic = "8")]
        {
            let class = self.class.load(Ordering::Relaxed);
            if class != 0 {
                return regrow(bytes, class);
            }
        }
        bytes
    }

    /// Notes the size of `bytes`, the encoding that started with
    /// [`start`](Self::start) (with the same `first`), for the next guess
    /// when it was not close to the guess: when the vector grew, or when its
    /// capacity is more than four times its length (after a much larger
    /// value of the type), in which case it is shrunk to fit. A vector of
    /// the least capacity is neither.
    #[inline(always)]
    pub(crate) fn settle(self, first: usize, bytes: &mut Vec<u8>) {
        if bytes.capacity() > MIN_CAPACITY {
            self.settle_large(first, bytes);
        }
    }

    /// [`settle`](Self::settle) of a vector above the least capacity.
    #[inline(never)]
    fn settle_large(self, first: usize, bytes: &mut Vec<u8>) {
        let len = bytes.len();
        let grew = bytes.capacity() != self.capacity(first);
        if grew || bytes.capacity() / 4 > len {
            #[cfg(target_has_atomic = "8")]
            self.class.store(class_of(len), Ordering::Relaxed);
            if bytes.capacity() / 4 > len {
                bytes.shrink_to_fit();
            }
        }
    }
}

/// `bytes`, empty, if its capacity is that of the size class `class`, else
/// an empty vector of that capacity. Out of line: a type whose values
/// outgrow the first guess spends far more on encoding them.
#[cfg(target_has_atomic = "8")]
#[inline(never)]
fn regrow(bytes: Vec<u8>, class: u8) -> Vec<u8> {
    if bytes.capacity() == 1 << class {
        bytes
    } else {
        drop(bytes);
        Vec::with_capacity(1 << class)
    }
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
