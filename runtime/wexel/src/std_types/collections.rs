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

use alloc::collections::{btree_map, BTreeMap, BTreeSet, BinaryHeap, LinkedList, VecDeque};
use alloc::vec::Vec;
use core::cmp::Ordering;
#[cfg(feature = "std")]
use core::hash::{BuildHasher, Hash};
#[cfg(feature = "std")]
use std::collections::{HashMap, HashSet};

#[cfg(feature = "std")]
use crate::de::first_capacity;
use crate::de::{
    decode_elements, decode_elements_in_bulk, decode_sequence_len, nested, past_the_input, Decoder, Elements, Len,
    PARSE_WINDOW,
};
use crate::enc::{encode_each, encode_len, Encode, Encoder};
use crate::error::{DecodeError, EncodeError};

/// Writes a collection: its length, then its elements (in bulk where the
/// encoder and the element type allow it).
fn encode_elements<E: Encoder, T: Encode>(
    len: usize,
    elements: impl Iterator<Item = T>,
    encoder: &mut E,
) -> Result<(), EncodeError> {
    encode_len(len, encoder)?;
    encode_each(elements, encoder)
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

/// A deque is the two slices it holds, handed over as a slice's elements.
impl<T: Encode> Encode for VecDeque<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encode_len(self.len(), encoder)?;
        let (front, back) = self.as_slices();
        T::encode_slice(front, encoder)?;
        T::encode_slice(back, encoder)
    }
}

/// A heap's elements in the order of its iterator, which is that of the
/// slice it holds.
impl<T: Encode> Encode for BinaryHeap<T> {
    fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
        encode_len(self.len(), encoder)?;
        T::encode_slice(self.as_slice(), encoder)
    }
}

collection_encode! {
    [T: Encode] LinkedList<T> => |list| list.iter();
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
    /// Makes room for one more element of the `len.len` to come, claiming
    /// what that allocates; `len.claimed` tells whether the elements' own
    /// size is claimed already.
    fn reserve_one<D: Decoder + ?Sized>(&mut self, len: Len, decoder: &mut D) -> Result<(), DecodeError>;

    /// Adds the next element in encoded order.
    fn push(&mut self, element: T) -> Result<(), DecodeError>;

    /// How many elements can be pushed, after `reserve_one`, before the
    /// next `reserve_one` must run: at least 1.
    fn room(&self) -> usize;
}

/// Reads a collection: a length prefix, then that many elements read with
/// `element` and pushed to the collection `new` makes, which grows as they
/// arrive.
fn decode_collection<C: Collect<T>, T, D: Decoder>(
    decoder: &mut D,
    new: impl FnOnce() -> C,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
) -> Result<C, DecodeError> {
    nested(decoder, |decoder| {
        let len = decode_sequence_len(decoder, Elements::of::<T>())?;
        let mut collection = new();
        for index in 0..len.len {
            collection.reserve_one(len, decoder)?;
            match element(decoder) {
                Ok(value) => collection.push(value)?,
                // As for a vector: past the bytes left, the elements after
                // count one byte each.
                Err(error) => return Err(past_the_input(error, len, index)),
            }
        }
        Ok(collection)
    })
}

/// [`decode_collection`] for an element type that parses from bytes (see
/// [`Decode::parse_from_bytes`](crate::de::Decode::parse_from_bytes)): the
/// elements the collection has room for and the decoder's buffer holds
/// whole are parsed from it with the position in a local, and the one
/// `parse` leaves is read with `element`, so that the result is that of
/// reading them one by one. A function of its own, so that the one-by-one
/// loop stays as small as it is for every other type.
fn decode_collection_in_bulk<C: Collect<T>, T, D: Decoder>(
    decoder: &mut D,
    new: impl FnOnce() -> C,
    mut element: impl FnMut(&mut D) -> Result<T, DecodeError>,
    parse: impl Fn(&[u8]) -> Option<(T, usize)>,
) -> Result<C, DecodeError> {
    nested(decoder, |decoder| {
        let len = decode_sequence_len(decoder, Elements::of::<T>())?;
        let mut collection = new();
        let mut index = 0;
        while index < len.len {
            collection.reserve_one(len, decoder)?;
            let room = collection.room().max(1).min(len.len - index);
            let input = decoder.buffered();
            // The bytes not parsed yet, as a slice that advances. `parse` is
            // given a window of them (see `parse_many`), so that it checks
            // no lengths for values that fit it; the values in the last
            // bytes of the buffer, fewer than that, are read by `element`.
            let mut rest = input;
            let (mut parsed, mut refused) = (0, None);
            while parsed < room {
                let Some(window) = rest.first_chunk::<PARSE_WINDOW>() else {
                    break;
                };
                let Some((value, taken)) = parse(window) else {
                    break;
                };
                parsed += 1;
                rest = rest.get(taken..).unwrap_or(&[]);
                if let Err(error) = collection.push(value) {
                    refused = Some(error);
                    break;
                }
            }
            decoder.consume(input.len() - rest.len());
            index += parsed;
            if let Some(error) = refused {
                return Err(error);
            }
            if parsed < room {
                match element(decoder) {
                    Ok(value) => collection.push(value)?,
                    Err(error) => return Err(past_the_input(error, len, index)),
                }
                index += 1;
            }
        }
        Ok(collection)
    })
}

/// `Decode` and `BorrowDecode` of collections filled in place:
/// `[generics] Type, Element, || new;`. Element types that parse from bytes
/// are read by [`decode_collection_in_bulk`].
macro_rules! collection_decode {
    ($([$($generics:tt)*] $ty:ty, $element:ty, $new:expr;)*) => {$(
        impl<Context, $($generics)*> crate::de::Decode<Context> for $ty
        where
            $element: crate::de::Decode<Context>,
        {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                let element = <$element as crate::de::Decode<Context>>::decode;
                if <$element as crate::de::Decode<Context>>::PARSES_FROM_BYTES {
                    let parse = <$element as crate::de::Decode<Context>>::parse_from_bytes::<D>;
                    decode_collection_in_bulk(decoder, $new, element, parse)
                } else {
                    decode_collection(decoder, $new, element)
                }
            }
        }

        impl<'de, Context, $($generics)*> crate::de::BorrowDecode<'de, Context> for $ty
        where
            $element: crate::de::BorrowDecode<'de, Context>,
        {
            fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
            ) -> Result<Self, DecodeError> {
                let element = <$element as crate::de::BorrowDecode<'de, Context>>::borrow_decode;
                if <$element as crate::de::BorrowDecode<'de, Context>>::BORROW_PARSES_FROM_BYTES {
                    let parse = <$element as crate::de::BorrowDecode<'de, Context>>::borrow_parse_from_bytes::<D>;
                    decode_collection_in_bulk(decoder, $new, element, parse)
                } else {
                    decode_collection(decoder, $new, element)
                }
            }
        }
    )*};
}

collection_decode! {
    [T] LinkedList<T>, T, LinkedList::new;
}

#[cfg(feature = "std")]
collection_decode! {
    [T: Eq + Hash, S: BuildHasher + Default] HashSet<T, S>, T, || HashSet::with_hasher(S::default());
    [K: Eq + Hash, V, S: BuildHasher + Default] HashMap<K, V, S>, (K, V), || HashMap::with_hasher(S::default());
}

impl<T> Collect<T> for LinkedList<T> {
    fn reserve_one<D: Decoder + ?Sized>(&mut self, len: Len, decoder: &mut D) -> Result<(), DecodeError> {
        // Each element is a node of its own, with two links.
        let links = 2 * core::mem::size_of::<usize>();
        let own = if len.claimed { 0 } else { core::mem::size_of::<T>() };
        decoder.claim_memory(links + own)
    }

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        self.push_back(element);
        Ok(())
    }

    fn room(&self) -> usize {
        // Each element's node is claimed on its own.
        1
    }
}

/// The bytes a hash table of std's kind allocates to hold `capacity`
/// entries of `entry` bytes: a power of two of buckets, an eighth of them
/// kept free, each with a control byte, and a group of control bytes more.
#[cfg(feature = "std")]
fn table_bytes(capacity: usize, entry: usize) -> usize {
    let buckets = match capacity {
        0 => return 0,
        1..=3 => 4,
        4..=7 => 8,
        _ => (capacity.saturating_mul(8) / 7)
            .checked_next_power_of_two()
            .unwrap_or(usize::MAX),
    };
    buckets.saturating_mul(entry + 1).saturating_add(16)
}

/// Makes room for one more entry in a hash table that holds `filled` of
/// the `len.len` to come and has room for `capacity` (the callers check
/// first whether it is full, so that this runs only to grow it): when full, doubles it
/// (from what [`first_capacity`] allows to reserve), never past `len.len`, claiming
/// the new table and releasing the old once `grow` has moved the entries.
/// The table holds the entries, so the claim of their size made with the
/// length prefix (which refused a length too large before anything was
/// allocated) is given back before the first table is claimed.
#[cfg(feature = "std")]
#[inline(never)]
fn reserve_entry<E, D: Decoder + ?Sized>(
    (filled, capacity): (usize, usize),
    len: Len,
    decoder: &mut D,
    grow: impl FnOnce(usize),
) -> Result<(), DecodeError> {
    if filled < capacity {
        return Ok(());
    }
    let entry = core::mem::size_of::<E>();
    let room = capacity
        .saturating_mul(2)
        .max(first_capacity::<E, _>(len, decoder))
        .min(len.len)
        .max(filled + 1);
    if capacity == 0 && len.claimed {
        decoder.release_memory(len.len.saturating_mul(entry));
    }
    decoder.claim_memory(table_bytes(room, entry))?;
    grow(room - filled);
    decoder.release_memory(table_bytes(capacity, entry));
    Ok(())
}

#[cfg(feature = "std")]
impl<T: Eq + Hash, S: BuildHasher> Collect<T> for HashSet<T, S> {
    #[inline]
    fn reserve_one<D: Decoder + ?Sized>(&mut self, len: Len, decoder: &mut D) -> Result<(), DecodeError> {
        if self.len() < self.capacity() {
            return Ok(());
        }
        reserve_entry::<T, D>((self.len(), self.capacity()), len, decoder, |more| self.reserve(more))
    }

    fn push(&mut self, element: T) -> Result<(), DecodeError> {
        if self.insert(element) {
            Ok(())
        } else {
            Err(DecodeError::DuplicateKey { type_name: "HashSet" })
        }
    }

    #[inline]
    fn room(&self) -> usize {
        self.capacity() - self.len()
    }
}

#[cfg(feature = "std")]
impl<K: Eq + Hash, V, S: BuildHasher> Collect<(K, V)> for HashMap<K, V, S> {
    #[inline]
    fn reserve_one<D: Decoder + ?Sized>(&mut self, len: Len, decoder: &mut D) -> Result<(), DecodeError> {
        if self.len() < self.capacity() {
            return Ok(());
        }
        reserve_entry::<(K, V), D>((self.len(), self.capacity()), len, decoder, |more| self.reserve(more))
    }

    // Inlined into both places the bulk reader pushes from, as it is into
    // the one-by-one loop: called, it returns its result through memory.
    #[inline]
    fn push(&mut self, (key, value): (K, V)) -> Result<(), DecodeError> {
        match self.entry(key) {
            std::collections::hash_map::Entry::Occupied(_) => Err(DecodeError::DuplicateKey { type_name: "HashMap" }),
            std::collections::hash_map::Entry::Vacant(slot) => {
                slot.insert(value);
                Ok(())
            }
        }
    }

    #[inline]
    fn room(&self) -> usize {
        self.capacity() - self.len()
    }
}

// The other collections are made from a `Vec` of their elements. For a
// `VecDeque` and a `BinaryHeap` that takes no copy. A heap orders the
// elements as it needs; the bytes of an encoded heap are already in that
// order and come back unchanged.
decode_via! {
    [T] VecDeque<T> => Vec<T>, |elements| Ok(VecDeque::from(elements));
    [T: Ord] BinaryHeap<T> => Vec<T>, |elements| Ok(BinaryHeap::from(elements));
}

/// The bytes the nodes of a B-tree of `len` entries of `entry` bytes take,
/// at most, when it is built from sorted entries: nodes of eleven entries
/// with their header, an edge per entry for the inner nodes, and a node per
/// level not full.
fn tree_bytes(len: usize, entry: usize) -> usize {
    let node = 11 * entry + 16 + 12 * core::mem::size_of::<usize>();
    let per_entry = entry + entry / 8 + 2 * core::mem::size_of::<usize>();
    len.saturating_mul(per_entry).saturating_add(8 * node)
}

/// Up to this many entries, an ordered collection is built by inserting
/// each entry as it decodes: they fit one leaf node of the tree, so that
/// takes one allocation and no staging vector. Longer ones are staged.
const INSERTED_MAX: usize = 11;

/// An ordered collection that decoding builds.
trait Ordered<E>: FromIterator<E> + Default {
    type Key: Ord;

    fn key(entry: &E) -> &Self::Key;

    /// Adds `entry` when its key is greater than every key held. Otherwise
    /// tells how the key compares with the greatest one held (`Equal` or
    /// `Less`); the collection, which may then hold the entry or not, is
    /// only dropped.
    fn push_ascending(&mut self, entry: E) -> Result<(), Ordering>;
}

/// Adds `entry` to `collection` when its key is greater than the greatest
/// key `last` gives, comparing the two first.
#[inline]
fn push_after_last<E, C: Ordered<E>>(
    collection: &mut C,
    entry: E,
    last: impl FnOnce(&C) -> Option<&C::Key>,
    insert: impl FnOnce(&mut C, E),
) -> Result<(), Ordering> {
    match last(collection).map(|last| C::key(&entry).cmp(last)) {
        None | Some(Ordering::Greater) => {
            insert(collection, entry);
            Ok(())
        }
        Some(order) => Err(order),
    }
}

impl<T: Ord> Ordered<T> for BTreeSet<T> {
    type Key = T;

    #[inline]
    fn key(entry: &T) -> &T {
        entry
    }

    #[inline]
    fn push_ascending(&mut self, entry: T) -> Result<(), Ordering> {
        push_after_last(self, entry, BTreeSet::last, |set, entry| {
            set.insert(entry);
        })
    }
}

impl<K: Ord, V> Ordered<(K, V)> for BTreeMap<K, V> {
    type Key = K;

    #[inline]
    fn key(entry: &(K, V)) -> &K {
        &entry.0
    }

    /// The search that inserts the entry compares its key already: the
    /// entry ascends when its value is then the last one held, which its
    /// address tells without comparing the keys again. Values of no size
    /// all share one address, so their keys are compared.
    #[inline(always)]
    fn push_ascending(&mut self, (key, value): (K, V)) -> Result<(), Ordering> {
        if core::mem::size_of::<V>() == 0 {
            return push_after_last(
                self,
                (key, value),
                |map| map.last_key_value().map(|(key, _)| key),
                |map, (key, value)| {
                    map.insert(key, value);
                },
            );
        }
        let inserted: *const V = match self.entry(key) {
            btree_map::Entry::Vacant(slot) => slot.insert(value),
            btree_map::Entry::Occupied(held) => {
                // A key held already: the greatest one, or one below it.
                let held: *const K = held.key();
                let greatest = self.last_key_value().is_some_and(|(last, _)| core::ptr::eq(last, held));
                return Err(if greatest { Ordering::Equal } else { Ordering::Less });
            }
        };
        if self
            .last_key_value()
            .is_some_and(|(_, last)| core::ptr::eq(last, inserted))
        {
            Ok(())
        } else {
            Err(Ordering::Less)
        }
    }
}

/// Reads an ordered collection of type `type_name`, decoding each entry
/// with `element`, or many into a vector with `fill` when `bulk` (see
/// [`decode_elements_in_bulk`]). A long
/// one's entries are read into a `Vec`, checked to
/// ascend and built into the tree in one pass, much faster than inserting
/// them one by one: the tree is claimed before it is built and the vector
/// released after. A short one (at most [`INSERTED_MAX`] entries) is built
/// as its entries arrive; its tree is claimed in place of the entries the
/// length prefix claimed. Either way the first pair of keys out of order is
/// reported after every entry has decoded.
fn decode_ordered<E, C: Ordered<E>, D: Decoder>(
    decoder: &mut D,
    mut element: impl FnMut(&mut D) -> Result<E, DecodeError>,
    bulk: bool,
    fill: impl FnMut(&mut D, &mut Vec<E>, usize) -> Result<(), DecodeError>,
    type_name: &'static str,
) -> Result<C, DecodeError> {
    nested(decoder, |decoder| {
        let len = decode_sequence_len(decoder, Elements::of::<E>())?;
        if len.len > INSERTED_MAX {
            let entries = if bulk {
                decode_elements_in_bulk(decoder, len, fill)?
            } else {
                decode_elements(decoder, len, &mut element)?
            };
            return build_ordered(decoder, entries, C::key, type_name);
        }
        let entry = core::mem::size_of::<E>();
        decoder.claim_memory(tree_bytes(len.len, entry))?;
        if len.claimed {
            decoder.release_memory(len.len.saturating_mul(entry));
        }
        let mut collection = C::default();
        let mut disorder = None;
        for index in 0..len.len {
            let value = match element(decoder) {
                Ok(value) => value,
                Err(error) => return Err(past_the_input(error, len, index)),
            };
            if disorder.is_some() {
                continue;
            }
            match collection.push_ascending(value) {
                Ok(()) => {}
                Err(Ordering::Equal) => disorder = Some(DecodeError::DuplicateKey { type_name }),
                Err(_) => disorder = Some(DecodeError::UnorderedKeys { type_name }),
            }
        }
        match disorder {
            None => Ok(collection),
            Some(error) => Err(error),
        }
    })
}

/// `Decode` and `BorrowDecode` of the ordered collections (see
/// [`decode_ordered`]): `[generics] Type, Element, "name";`.
macro_rules! ordered_decode {
    ($([$($generics:tt)*] $ty:ty, $element:ty, $name:literal;)*) => {$(
        impl<Context, $($generics)*> crate::de::Decode<Context> for $ty
        where
            $element: crate::de::Decode<Context>,
        {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                decode_ordered(
                    decoder,
                    <$element as crate::de::Decode<Context>>::decode,
                    <$element as crate::de::Decode<Context>>::PARSES_FROM_BYTES,
                    <$element as crate::de::Decode<Context>>::decode_extend,
                    $name,
                )
            }
        }

        impl<'de, Context, $($generics)*> crate::de::BorrowDecode<'de, Context> for $ty
        where
            $element: crate::de::BorrowDecode<'de, Context>,
        {
            fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
            ) -> Result<Self, DecodeError> {
                decode_ordered(
                    decoder,
                    <$element as crate::de::BorrowDecode<'de, Context>>::borrow_decode,
                    <$element as crate::de::BorrowDecode<'de, Context>>::BORROW_PARSES_FROM_BYTES,
                    <$element as crate::de::BorrowDecode<'de, Context>>::borrow_decode_extend,
                    $name,
                )
            }
        }
    )*};
}

ordered_decode! {
    [T: Ord] BTreeSet<T>, T, "BTreeSet";
    [K: Ord, V] BTreeMap<K, V>, (K, V), "BTreeMap";
}

/// Checks that `entries` ascend by `key` and builds the collection of type
/// `type_name` from them.
fn build_ordered<E, K: Ord, C: FromIterator<E>, D: Decoder + ?Sized>(
    decoder: &mut D,
    entries: Vec<E>,
    key: impl Fn(&E) -> &K,
    type_name: &'static str,
) -> Result<C, DecodeError> {
    check_ascending(&entries, key, type_name)?;
    let entry = core::mem::size_of::<E>();
    decoder.claim_memory(tree_bytes(entries.len(), entry))?;
    let held = entries.capacity().saturating_mul(entry);
    let collection = entries.into_iter().collect();
    decoder.release_memory(held);
    Ok(collection)
}

/// Checks that the keys of `elements` strictly ascend, in a collection of
/// type `type_name`.
fn check_ascending<E, K: Ord>(
    elements: &[E],
    key: impl Fn(&E) -> &K,
    type_name: &'static str,
) -> Result<(), DecodeError> {
    for pair in elements.windows(2) {
        match key(&pair[1]).cmp(key(&pair[0])) {
            Ordering::Greater => {}
            Ordering::Equal => return Err(DecodeError::DuplicateKey { type_name }),
            Ordering::Less => return Err(DecodeError::UnorderedKeys { type_name }),
        }
    }
    Ok(())
}
