//! Collections: the element count as `u64` (as a `Vec`'s), then the elements
//! in iteration order; a map's elements are its key-value pairs.
//!
//! A key that occurs twice is an error ([`DecodeError::DuplicateKey`]): the
//! map or set could keep only one of the two values, so the decoded value
//! would not be what was written. The ordered collections (`BTreeMap`,
//! `BTreeSet`) iterate in ascending order, so their keys must come in
//! strictly ascending order ([`DecodeError::UnorderedKeys`]); that keeps their
//! encoding canonical. The hashed ones accept any order, as their iteration
//! order depends on the hasher.

use alloc::collections::{BTreeMap, BTreeSet, BinaryHeap, LinkedList, VecDeque};
use alloc::vec::Vec;
use core::cmp::Ordering;
#[cfg(feature = "std")]
use core::hash::{BuildHasher, Hash};
#[cfg(feature = "std")]
use std::collections::{HashMap, HashSet};

use crate::de::{capacity_for, decode_len, Decoder, Elements};
use crate::enc::{encode_len, Encode, Encoder};
use crate::error::{DecodeError, EncodeError};

/// Writes a collection: its length, then its elements.
fn encode_elements<E: Encoder, T: Encode>(
    len: usize,
    elements: impl Iterator<Item = T>,
    encoder: &mut E,
) -> Result<(), EncodeError> {
    encode_len(len, encoder)?;
    elements.into_iter().try_for_each(|element| element.encode(encoder))
}

/// `Encode` of collections: `[generics] Type => |collection| elements;`.
macro_rules! collection_encode {
    ($([$($generics:tt)*] $ty:ty => |$collection:ident| $elements:expr;)*) => {$(
        impl<$($generics)*> Encode for $ty {
            fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
                let $collection = self;
                encode_elements($collection.len(), $elements, encoder)
            }
        }
    )*};
}

collection_encode! {
    [T: Encode] VecDeque<T> => |deque| deque.iter();
    [T: Encode] LinkedList<T> => |list| list.iter();
    [T: Encode] BinaryHeap<T> => |heap| heap.iter();
    [T: Encode] BTreeSet<T> => |set| set.iter();
    [K: Encode, V: Encode] BTreeMap<K, V> => |map| map.iter();
}

#[cfg(feature = "std")]
collection_encode! {
    [T: Encode, S] HashSet<T, S> => |set| set.iter();
    [K: Encode, V: Encode, S] HashMap<K, V, S> => |map| map.iter();
}

/// A collection that decoding fills one element at a time.
trait Collect<T>: Sized {
    /// An empty collection; `capacity` is the element count, already bounded
    /// by the input.
    fn with_capacity(capacity: usize) -> Self;

    /// Adds the next element in encoded order.
    fn push(&mut self, element: T) -> Result<(), DecodeError>;
}

/// Reads a collection: a length prefix, then that many elements read with `element`.
fn decode_collection<C: Collect<T>, T, D: Decoder>(
    decoder: &mut D,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<C, DecodeError> {
    let len = decode_len(decoder, Elements::of::<T>())?;
    let mut collection = C::with_capacity(capacity_for::<T, _>(len, decoder));
    for _ in 0..len {
        collection.push(element(decoder)?)?;
    }
    Ok(collection)
}

/// `Decode` and `BorrowDecode` of collections: `[generics] Type, Element;`.
macro_rules! collection_decode {
    ($([$($generics:tt)*] $ty:ty, $element:ty;)*) => {$(
        impl<Context, $($generics)*> crate::de::Decode<Context> for $ty
        where
            $element: crate::de::Decode<Context>,
        {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                decode_collection(decoder, <$element as crate::de::Decode<Context>>::decode)
            }
        }

        impl<'de, Context, $($generics)*> crate::de::BorrowDecode<'de, Context> for $ty
        where
            $element: crate::de::BorrowDecode<'de, Context>,
        {
            fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
            ) -> Result<Self, DecodeError> {
                decode_collection(decoder, <$element as crate::de::BorrowDecode<'de, Context>>::borrow_decode)
            }
        }
    )*};
}

collection_decode! {
    [T] LinkedList<T>, T;
    [T: Ord] BTreeSet<T>, T;
    [K: Ord, V] BTreeMap<K, V>, (K, V);
}

#[cfg(feature = "std")]
collection_decode! {
    [T: Eq + Hash, S: BuildHasher + Default] HashSet<T, S>, T;
    [K: Eq + Hash, V, S: BuildHasher + Default] HashMap<K, V, S>, (K, V);
}

// A `VecDeque` and a `BinaryHeap` are made from a `Vec` without copying. A
// heap orders the elements as it needs; the bytes of an encoded heap are
// already in that order and come back unchanged.
decode_via! {
    [T] VecDeque<T> => Vec<T>, |elements| Ok(VecDeque::from(elements));
    [T: Ord] BinaryHeap<T> => Vec<T>, |elements| Ok(BinaryHeap::from(elements));
}

impl<T> Collect<T> for LinkedList<T> {
    fn with_capacity(_capacity: usize) -> Self {
        Self::new()
    }

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        self.push_back(element);
        Ok(())
    }
}

/// Checks that `key` comes after `last`, the greatest key so far, in a
/// collection of type `type_name`.
fn check_ascending<K: Ord>(last: Option<&K>, key: &K, type_name: &'static str) -> Result<(), DecodeError> {
    match last.map(|last| key.cmp(last)) {
        Some(Ordering::Equal) => Err(DecodeError::DuplicateKey { type_name }),
        Some(Ordering::Less) => Err(DecodeError::UnorderedKeys { type_name }),
        _ => Ok(()),
    }
}

impl<T: Ord> Collect<T> for BTreeSet<T> {
    fn with_capacity(_capacity: usize) -> Self {
        Self::new()
    }

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        check_ascending(self.last(), &element, "BTreeSet")?;
        self.insert(element);
        Ok(())
    }
}

impl<K: Ord, V> Collect<(K, V)> for BTreeMap<K, V> {
    fn with_capacity(_capacity: usize) -> Self {
        Self::new()
    }

    fn push(&mut self, (key, value): (K, V)) -> Result<(), DecodeError> {
        check_ascending(self.last_key_value().map(|(last, _)| last), &key, "BTreeMap")?;
        self.insert(key, value);
        Ok(())
    }
}

#[cfg(feature = "std")]
impl<T: Eq + Hash, S: BuildHasher + Default> Collect<T> for HashSet<T, S> {
    fn with_capacity(capacity: usize) -> Self {
        Self::with_capacity_and_hasher(capacity, S::default())
    }

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        if self.insert(element) {
            Ok(())
        } else {
            Err(DecodeError::DuplicateKey { type_name: "HashSet" })
        }
    }
}

#[cfg(feature = "std")]
impl<K: Eq + Hash, V, S: BuildHasher + Default> Collect<(K, V)> for HashMap<K, V, S> {
    fn with_capacity(capacity: usize) -> Self {
        Self::with_capacity_and_hasher(capacity, S::default())
    }

    fn push(&mut self, (key, value): (K, V)) -> Result<(), DecodeError> {
        match self.entry(key) {
            std::collections::hash_map::Entry::Occupied(_) => Err(DecodeError::DuplicateKey { type_name: "HashMap" }),
            std::collections::hash_map::Entry::Vacant(slot) => {
                slot.insert(value);
                Ok(())
            }
        }
    }
}
