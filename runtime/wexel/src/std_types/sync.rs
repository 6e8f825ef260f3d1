//! Atomics and locks: as the value they hold.
//!
//! An atomic is written as the value it loads (with `Relaxed` ordering: the
//! encoding is a snapshot, not a synchronization point). A `Mutex` or
//! `RwLock` is written as its value, read under the lock; one poisoned by a
//! panic fails to encode with [`EncodeError::LockPoisoned`].

#[cfg(target_has_atomic = "8")]
use core::sync::atomic::{AtomicBool, AtomicI8, AtomicU8};
#[cfg(target_has_atomic = "16")]
use core::sync::atomic::{AtomicI16, AtomicU16};
#[cfg(target_has_atomic = "32")]
use core::sync::atomic::{AtomicI32, AtomicU32};
#[cfg(target_has_atomic = "64")]
use core::sync::atomic::{AtomicI64, AtomicU64};
#[cfg(target_has_atomic = "ptr")]
use core::sync::atomic::{AtomicIsize, AtomicUsize};
#[cfg(feature = "std")]
use std::sync::{Mutex, RwLock};

#[cfg(feature = "std")]
use crate::enc::{Encode, Encoder};
#[cfg(feature = "std")]
use crate::error::EncodeError;

/// `Encode` and `Decode` of atomics: `Atomic as value type, ...`.
macro_rules! atomic_impls {
    ($($atomic:ident as $value:ty),* $(,)?) => {$(
        encode_via! {
            [] $atomic => |atomic| atomic.load(core::sync::atomic::Ordering::Relaxed);
        }

        decode_via! {
            [] $atomic => $value, |value| Ok($atomic::new(value));
        }
    )*};
}

#[cfg(target_has_atomic = "8")]
atomic_impls!(AtomicBool as bool, AtomicU8 as u8, AtomicI8 as i8);
#[cfg(target_has_atomic = "16")]
atomic_impls!(AtomicU16 as u16, AtomicI16 as i16);
#[cfg(target_has_atomic = "32")]
atomic_impls!(AtomicU32 as u32, AtomicI32 as i32);
#[cfg(target_has_atomic = "64")]
atomic_impls!(AtomicU64 as u64, AtomicI64 as i64);
#[cfg(target_has_atomic = "ptr")]
atomic_impls!(AtomicUsize as usize, AtomicIsize as isize);

#[cfg(feature = "std")]
impl<T: Encode + ?Sized> Encode for Mutex<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.lock().map_err(|_| EncodeError::LockPoisoned)?.encode(encoder)
    }
}

#[cfg(feature = "std")]
impl<T: Encode + ?Sized> Encode for RwLock<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        self.read().map_err(|_| EncodeError::LockPoisoned)?.encode(encoder)
    }
}

#[cfg(feature = "std")]
decode_via! {
    [T] Mutex<T> => T, |value| Ok(Mutex::new(value));
    [T] RwLock<T> => T, |value| Ok(RwLock::new(value));
}
