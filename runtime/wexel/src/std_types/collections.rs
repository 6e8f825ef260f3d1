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

use crate::de::{capacity_for, decode_len, nested, Decoder, Elements};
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
trait Collect<T> {
    /// The memory each element takes besides its own size, such as a list
    /// node's links; counted against the decoder's memory limit.
    const OVERHEAD: usize = 0;

    /// Adds the next element in encoded order.
    fn push(&mut self, element: T) -> Result<(), DecodeError>;
}

/// Reads a collection: a length prefix, then that many elements read with
/// `element` and pushed to the collection `new` makes for a capacity (already
/// bounded by the input).
fn decode_collection<C: Collect<T>, T, D: Decoder>(
    decoder: &mut D,
    new: impl FnOnce(usize) -> C,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<C, DecodeError> {
    nested(decoder, |decoder| {
        let len = decode_len(decoder, Elements::of::<T>())?;
        decoder.claim_memory(len.saturating_mul(C::OVERHEAD))?;
        let mut collection = new(capacity_for::<T, _>(len, decoder));
        for _ in 0..len {
            collection.push(element(decoder)?)?;
        }
        Ok(collection)
    })
}

/// `Decode` and `BorrowDecode` of collections filled in place:
/// `[generics] Type, Element, |capacity| new;`.
macro_rules! collection_decode {
    ($([$($generics:tt)*] $ty:ty, $element:ty, $new:expr;)*) => {$(
        impl<Context, $($generics)*> crate::de::Decode<Context> for $ty
        where
            $element: crate::de::Decode<Context>,
        {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                decode_collection(decoder, $new, <$element as crate::de::Decode<Context>>::decode)
            }
        }

        impl<'de, Context, $($generics)*> crate::de::BorrowDecode<'de, Context> for $ty
        where
            $element: crate::de::BorrowDecode<'de, Context>,
        {
            fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
            ) -> Result<Self, DecodeError> {
                decode_collection(decoder, $new, <$element as crate::de::BorrowDecode<'de, Context>>::borrow_decode)
            }
        }
    )*};
}

collection_decode! {
    [T] LinkedList<T>, T, |_capacity| LinkedList::new();
}

#[cfg(feature = "std")]
collection_decode! {
    [T: Eq + Hash, S: BuildHasher + Default] HashSet<T, S>, T,
        |capacity| HashSet::with_capacity_and_hasher(capacity, S::default());
    [K: Eq + Hash, V, S: BuildHasher + Default] HashMap<K, V, S>, (K, V),
        |capacity| HashMap::with_capacity_and_hasher(capacity, S::default());
}

impl<T> Collect<T> for LinkedList<T> {
    // Each element is a node of its own, with two links.
    const OVERHEAD: usize = 2 * core::mem::size_of::<usize>();

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        self.push_back(element);
        Ok(())
    }
}

#[cfg(feature = "std")]
impl<T: Eq + Hash, S: BuildHasher> Collect<T> for HashSet<T, S> {
    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        if self.insert(element) {
            Ok(())
        } else {
            Err(DecodeError::DuplicateKey { type_name: "HashSet" })
        }
    }
}

#[cfg(feature = "std")]
impl<K: Eq + Hash, V, S: BuildHasher> Collect<(K, V)> for HashMap<K, V, S> {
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

// The other collections are made from a `Vec` of their elements. For a
// `VecDeque` and a `BinaryHeap` that takes no copy. A heap orders the
// elements as it needs; the bytes of an encoded heap are already in that
// order and come back unchanged. The ordered collections check that their
// keys ascend and are built in one pass, much faster than inserting the
// elements one by one.
decode_via! {
    [T] VecDeque<T> => Vec<T>, |elements| Ok(VecDeque::from(elements));
    [T: Ord] BinaryHeap<T> => Vec<T>, |elements| Ok(BinaryHeap::from(elements));
    [T: Ord] BTreeSet<T> => Vec<T>, |elements| {
        check_ascending(&elements, |element| element, "BTreeSet")?;
        Ok(elements.into_iter().collect())
    };
    [K: Ord, V] BTreeMap<K, V> => Vec<(K, V)>, |entries| {
        check_ascending(&entries, |(key, _)| key, "BTreeMap")?;
        Ok(entries.into_iter().collect())
    };
}

/// Checks that the keys of `elements` strictly ascend, in a collection of
/// type `type_name`.
fn check_ascending<E, K: Ord>(elements: &[E], key: impl Fn(&E) -> &K, type_name: &'static str) -> Result<(), DecodeError> {
    for pair in elements.windows(2) {
        match key(&pair[1]).cmp(key(&pair[0])) {
            Ordering::Greater => {}
            Ordering::Equal => return Err(DecodeError::DuplicateKey { type_name }),
            Ordering::Less => return Err(DecodeError::UnorderedKeys { type_name }),
        }
    }
    Ok(())
}
