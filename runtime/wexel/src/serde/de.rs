//! A serde `Deserializer` that reads the serde data model from the wexel format.
//!
//! The input carries no type information, so every value is read as the type
//! the `Deserialize` impl asks for; requests that need the input to describe
//! itself fail with [`DecodeError::SerdeUnsupported`].
//!
//! The decoder's limits hold here too. Every sequence, map, tuple, struct,
//! enum, newtype and present option counts one level of depth, since serde's
//! own `Box` impl is out of reach and a recursive type passes through one of
//! them. Memory is counted from the types the visitors build: each element of
//! a sequence or map counts three times its size (a zero-sized one byte),
//! which covers a collection that grows by doubling while it moves to its
//! new buffer, each option and enum value its size, and each owned string its
//! bytes. Inline values can be counted twice (an `Option` element of a
//! sequence), so the count is an upper bound of what the visitors hold,
//! within a small factor.

use core::marker::PhantomData;
use core::mem::size_of;

use alloc::collections::BTreeSet;
use alloc::string::String;
use alloc::vec::Vec;

use ::serde::de::{self, DeserializeSeed, IntoDeserializer, Visitor};

use crate::config::Config;
use crate::de::{decode_len, BorrowDecode, BorrowDecoder, Decode, Decoder, Elements, MAX_RESERVE};
use crate::error::DecodeError;
use crate::impls::decode_option_tag;

/// A decoder that passes everything to the one it wraps and, while `log` is
/// set, keeps a copy of the bytes read: the encoding of a map's key or a
/// set's element, which tells a key given twice.
pub(crate) struct Recorder<'a, D> {
    inner: &'a mut D,
    log: Option<Vec<u8>>,
}

impl<D: Decoder> Recorder<'_, D> {
    #[inline]
    fn record(&mut self, bytes: &[u8]) {
        if let Some(log) = &mut self.log {
            log.extend_from_slice(bytes);
        }
    }
}

impl<D: Decoder> Decoder for Recorder<'_, D> {
    type Context = D::Context;
    const CONFIG: Config = D::CONFIG;

    #[inline]
    fn context(&mut self) -> &mut D::Context {
        self.inner.context()
    }

    #[inline]
    fn read(&mut self, buf: &mut [u8]) -> Result<(), DecodeError> {
        self.inner.read(buf)?;
        self.record(buf);
        Ok(())
    }

    #[inline]
    fn remaining(&self) -> usize {
        self.inner.remaining()
    }

    #[inline]
    fn read_vec(&mut self, len: usize) -> Result<Vec<u8>, DecodeError> {
        let bytes = self.inner.read_vec(len)?;
        self.record(&bytes);
        Ok(bytes)
    }

    #[inline]
    fn enter_nested(&mut self) -> Result<(), DecodeError> {
        self.inner.enter_nested()
    }

    #[inline]
    fn exit_nested(&mut self) {
        self.inner.exit_nested()
    }

    #[inline]
    fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
        self.inner.claim_memory(bytes)
    }

    #[inline]
    fn release_memory(&mut self, bytes: usize) {
        self.inner.release_memory(bytes)
    }
}

impl<'de, D: BorrowDecoder<'de>> BorrowDecoder<'de> for Recorder<'_, D> {
    #[inline]
    fn take_bytes(&mut self, len: usize) -> Result<&'de [u8], DecodeError> {
        let bytes = self.inner.take_bytes(len)?;
        self.record(bytes);
        Ok(bytes)
    }
}

/// How strings and byte strings reach the visitor: copied into owned values,
/// or borrowed from the input.
pub(crate) trait Strings<'de, D: Decoder> {
    fn visit_str<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError>;
    fn visit_bytes<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError>;
}

/// Strings are copied; works with any decoder.
pub(crate) struct Owned;

/// Strings are borrowed from the input of a `BorrowDecoder<'de>`.
pub(crate) struct Borrowed;

impl<'de, D: Decoder> Strings<'de, D> for Owned {
    fn visit_str<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError> {
        visitor.visit_string(<String as Decode<D::Context>>::decode(decoder)?)
    }

    fn visit_bytes<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError> {
        let len = decode_len(decoder, Elements::Occupying)?;
        visitor.visit_byte_buf(decoder.read_vec(len)?)
    }
}

impl<'de, D: BorrowDecoder<'de>> Strings<'de, D> for Borrowed {
    fn visit_str<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError> {
        visitor.visit_borrowed_str(<&'de str as BorrowDecode<'de, D::Context>>::borrow_decode(decoder)?)
    }

    fn visit_bytes<V: Visitor<'de>>(decoder: &mut D, visitor: V) -> Result<V::Value, DecodeError> {
        visitor.visit_borrowed_bytes(<&'de [u8] as BorrowDecode<'de, D::Context>>::borrow_decode(decoder)?)
    }
}

/// Deserializes values from a [`Decoder`]; `S` chooses how strings are handed out.
pub(crate) struct SerdeDecoder<'a, D, S> {
    decoder: Recorder<'a, D>,
    strings: PhantomData<S>,
}

impl<'a, D: Decoder> SerdeDecoder<'a, D, Owned> {
    pub(crate) fn owned(decoder: &'a mut D) -> Self {
        Self {
            decoder: Recorder {
                inner: decoder,
                log: None,
            },
            strings: PhantomData,
        }
    }
}

impl<'a, 'de, D: BorrowDecoder<'de>> SerdeDecoder<'a, D, Borrowed> {
    pub(crate) fn borrowed(decoder: &'a mut D) -> Self {
        Self {
            decoder: Recorder {
                inner: decoder,
                log: None,
            },
            strings: PhantomData,
        }
    }
}

impl<'a, D: Decoder, S> SerdeDecoder<'a, D, S> {
    fn value<T: Decode<D::Context>>(&mut self) -> Result<T, DecodeError> {
        T::decode(&mut self.decoder)
    }

    /// Runs `visit` one level deeper.
    fn nested<T>(&mut self, visit: impl FnOnce(&mut Self) -> Result<T, DecodeError>) -> Result<T, DecodeError> {
        self.decoder.enter_nested()?;
        let result = visit(self);
        self.decoder.exit_nested();
        result
    }

    /// Visits the next `len` values as a sequence: the elements of a
    /// collection when `counted` (each claims its memory), else the fields
    /// of a tuple or struct.
    fn visit_seq_of<'de, V: Visitor<'de>>(
        &mut self,
        len: usize,
        counted: bool,
        visitor: V,
    ) -> Result<V::Value, DecodeError>
    where
        S: Strings<'de, Recorder<'a, D>>,
    {
        // The elements of a set are its keys.
        let keys = (counted && is_set(core::any::type_name::<V::Value>())).then(Keys::of::<V::Value>);
        self.nested(|this| {
            let mut parts = Parts::new(this, len, counted, keys);
            let value = visitor.visit_seq(&mut parts)?;
            parts.finish(value)
        })
    }

    /// Visits a `Duration` as serde writes it (seconds, then nanoseconds), or
    /// a `SystemTime` (the same, since the epoch) when `since_epoch`, with the
    /// checks of the native impls: nanoseconds below a second, a time the
    /// platform holds. Serde's own impls would carry nanoseconds over into
    /// seconds, which re-encodes to other bytes.
    fn visit_time<'de, V: Visitor<'de>>(&mut self, since_epoch: bool, visitor: V) -> Result<V::Value, DecodeError> {
        let secs = self.value::<u64>()?;
        let nanos = self.value::<u32>()?;
        if nanos >= 1_000_000_000 {
            return Err(DecodeError::InvalidNanos(nanos));
        }
        #[cfg(feature = "std")]
        if since_epoch
            && std::time::UNIX_EPOCH
                .checked_add(core::time::Duration::new(secs, nanos))
                .is_none()
        {
            return Err(DecodeError::TimeOutOfRange);
        }
        #[cfg(not(feature = "std"))]
        let _ = since_epoch;
        self.nested(|_| {
            visitor.visit_seq(TimeParts {
                secs: Some(secs),
                nanos: Some(nanos),
            })
        })
    }

    /// Visits the next `len` key-value pairs as a map.
    fn visit_map_of<'de, V: Visitor<'de>>(&mut self, len: usize, visitor: V) -> Result<V::Value, DecodeError>
    where
        S: Strings<'de, Recorder<'a, D>>,
    {
        self.nested(|this| {
            let mut parts = Parts::new(this, len, true, Some(Keys::of::<V::Value>()));
            let value = visitor.visit_map(&mut parts)?;
            parts.finish(value)
        })
    }
}

/// The seconds and nanoseconds of a time, read and checked, for the visitor.
struct TimeParts {
    secs: Option<u64>,
    nanos: Option<u32>,
}

impl<'de> de::SeqAccess<'de> for TimeParts {
    type Error = DecodeError;

    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, DecodeError> {
        if let Some(secs) = self.secs.take() {
            return seed
                .deserialize(IntoDeserializer::<DecodeError>::into_deserializer(secs))
                .map(Some);
        }
        match self.nanos.take() {
            Some(nanos) => seed
                .deserialize(IntoDeserializer::<DecodeError>::into_deserializer(nanos))
                .map(Some),
            None => Ok(None),
        }
    }

    fn size_hint(&self) -> Option<usize> {
        Some(usize::from(self.secs.is_some()) + usize::from(self.nanos.is_some()))
    }
}

/// The memory counted for an element of `size` bytes of a sequence or map:
/// the visitor's collection is out of sight, and one that grows by doubling
/// holds up to three times its elements' size while it moves them to its
/// new buffer. A zero-sized element counts one byte, so that their number
/// is bounded too.
fn element_memory(size: usize) -> usize {
    if size == 0 {
        1
    } else {
        size.saturating_mul(3)
    }
}

/// Whether `type_name` names a set of the standard library (or of
/// hashbrown, whose `HashSet` std's is), whose elements are keys: `Vec` and
/// the other sequences take an element twice, a set loses one. Compared by
/// prefix, which fails at the first bytes for every other sequence.
fn is_set(type_name: &'static str) -> bool {
    [
        "alloc::collections::btree::set::BTreeSet<",
        "std::collections::hash::set::HashSet<",
        "hashbrown::set::HashSet<",
    ]
    .iter()
    .any(|set| type_name.starts_with(set))
}

/// A type's name without its module path and its generic arguments:
/// `BTreeMap` for `alloc::collections::btree::map::BTreeMap<u8, u8>`.
fn bare_type_name(type_name: &'static str) -> &'static str {
    let head = &type_name[..type_name.find('<').unwrap_or(type_name.len())];
    head.rfind("::").map_or(head, |colons| &head[colons + 2..])
}

/// The encodings of the keys a map or set has read so far, so that a key
/// given twice is [`DecodeError::DuplicateKey`] as in the native impls,
/// rather than a value lost.
struct Keys {
    seen: BTreeSet<Vec<u8>>,
    /// The memory claimed for `seen`, given back when the map is read.
    held: usize,
    type_name: &'static str,
}

impl Keys {
    /// The keys of a map or set of type `T`.
    fn of<T>() -> Self {
        Self {
            seen: BTreeSet::new(),
            held: 0,
            type_name: bare_type_name(core::any::type_name::<T>()),
        }
    }
}

/// The memory a key's copy takes in [`Keys`] besides its bytes: its vector
/// and its share of the tree's nodes.
const KEY_OVERHEAD: usize = 6 * size_of::<usize>();

/// The elements of a sequence, tuple, struct or map being visited: the next
/// `left` values of the input.
pub(crate) struct Parts<'b, 'a, D, S> {
    deserializer: &'b mut SerdeDecoder<'a, D, S>,
    left: usize,
    counted: bool,
    /// For a map or set, the keys read so far.
    keys: Option<Keys>,
}

impl<'b, 'a, D: Decoder, S> Parts<'b, 'a, D, S> {
    fn new(deserializer: &'b mut SerdeDecoder<'a, D, S>, len: usize, counted: bool, keys: Option<Keys>) -> Self {
        Self {
            deserializer,
            left: len,
            counted,
            keys,
        }
    }

    /// Reads a part with `read`; for a key of a map or set, checks that its
    /// encoding was not read before. The encoding is canonical, so a key
    /// given twice has the same bytes both times.
    fn key<T>(
        &mut self,
        read: impl FnOnce(&mut SerdeDecoder<'a, D, S>) -> Result<T, DecodeError>,
    ) -> Result<T, DecodeError> {
        let Parts { deserializer, keys, .. } = self;
        let Some(keys) = keys else {
            return read(deserializer);
        };
        // A key may hold a map of its own: its keys' bytes are part of the
        // outer key's too.
        let outer = deserializer.decoder.log.replace(Vec::new());
        let result = read(deserializer);
        let key = core::mem::replace(&mut deserializer.decoder.log, outer).unwrap_or_default();
        if let Some(outer) = &mut deserializer.decoder.log {
            outer.extend_from_slice(&key);
        }
        let value = result?;
        let cost = key.len().saturating_add(KEY_OVERHEAD);
        deserializer.decoder.claim_memory(cost)?;
        keys.held = keys.held.saturating_add(cost);
        if !keys.seen.insert(key) {
            return Err(DecodeError::DuplicateKey {
                type_name: keys.type_name,
            });
        }
        Ok(value)
    }

    /// The number of elements left, as a hint for reserving memory: never more
    /// than the bytes left nor than `MAX_RESERVE`, so that a visitor does not
    /// reserve for elements the input cannot hold.
    fn hint(&self) -> Option<usize> {
        Some(self.left.min(self.deserializer.decoder.remaining().min(MAX_RESERVE)))
    }

    /// Takes the next part, claiming the memory of a collection's element of
    /// `size` bytes (see [`element_memory`]); false when none is left.
    fn next_part(&mut self, size: usize) -> Result<bool, DecodeError> {
        if self.left == 0 {
            return Ok(false);
        }
        if self.counted {
            self.deserializer.decoder.claim_memory(element_memory(size))?;
        }
        self.left -= 1;
        Ok(true)
    }

    /// Fails if the visitor stopped before taking every element: the rest
    /// would be misread as whatever follows.
    fn finish<T>(self, value: T) -> Result<T, DecodeError> {
        if let Some(keys) = &self.keys {
            self.deserializer.decoder.release_memory(keys.held);
        }
        if self.left != 0 {
            return Err(DecodeError::SerdeUnsupported(
                "a visitor that leaves elements of a sequence or map unread",
            ));
        }
        Ok(value)
    }
}

impl<'de, 'b, 'a, D: Decoder, S: Strings<'de, Recorder<'a, D>>> de::SeqAccess<'de> for Parts<'b, 'a, D, S> {
    type Error = DecodeError;

    fn next_element_seed<T: DeserializeSeed<'de>>(&mut self, seed: T) -> Result<Option<T::Value>, DecodeError> {
        if !self.next_part(size_of::<T::Value>())? {
            return Ok(None);
        }
        self.key(|deserializer| seed.deserialize(deserializer)).map(Some)
    }

    fn size_hint(&self) -> Option<usize> {
        self.hint()
    }
}

impl<'de, 'b, 'a, D: Decoder, S: Strings<'de, Recorder<'a, D>>> de::MapAccess<'de> for Parts<'b, 'a, D, S> {
    type Error = DecodeError;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, DecodeError> {
        if !self.next_part(size_of::<K::Value>())? {
            return Ok(None);
        }
        self.key(|deserializer| seed.deserialize(deserializer)).map(Some)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, DecodeError> {
        self.deserializer
            .decoder
            .claim_memory(element_memory(size_of::<V::Value>()))?;
        seed.deserialize(&mut *self.deserializer)
    }

    fn size_hint(&self) -> Option<usize> {
        self.hint()
    }
}

macro_rules! deserialize_through_decode {
    ($($method:ident => $visit:ident($ty:ty)),* $(,)?) => {$(
        fn $method<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
            visitor.$visit(self.value::<$ty>()?)
        }
    )*};
}

macro_rules! unsupported {
    ($($method:ident),* $(,)?) => {$(
        fn $method<V: Visitor<'de>>(self, _visitor: V) -> Result<V::Value, DecodeError> {
            Err(DecodeError::SerdeUnsupported(stringify!($method)))
        }
    )*};
}

impl<'de, 'b, 'a, D: Decoder, S: Strings<'de, Recorder<'a, D>>> de::Deserializer<'de>
    for &'b mut SerdeDecoder<'a, D, S>
{
    type Error = DecodeError;

    deserialize_through_decode! {
        deserialize_bool => visit_bool(bool),
        deserialize_i8 => visit_i8(i8),
        deserialize_i16 => visit_i16(i16),
        deserialize_i32 => visit_i32(i32),
        deserialize_i64 => visit_i64(i64),
        deserialize_i128 => visit_i128(i128),
        deserialize_u8 => visit_u8(u8),
        deserialize_u16 => visit_u16(u16),
        deserialize_u32 => visit_u32(u32),
        deserialize_u64 => visit_u64(u64),
        deserialize_u128 => visit_u128(u128),
        deserialize_f32 => visit_f32(f32),
        deserialize_f64 => visit_f64(f64),
        deserialize_char => visit_char(char),
    }

    unsupported!(deserialize_any, deserialize_identifier, deserialize_ignored_any);

    fn deserialize_str<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        S::visit_str(&mut self.decoder, visitor)
    }

    fn deserialize_string<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        S::visit_str(&mut self.decoder, visitor)
    }

    fn deserialize_bytes<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        S::visit_bytes(&mut self.decoder, visitor)
    }

    fn deserialize_byte_buf<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        S::visit_bytes(&mut self.decoder, visitor)
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        // A boxed `None` of a large type would otherwise hold memory unseen.
        self.decoder.claim_memory(size_of::<V::Value>())?;
        if decode_option_tag(&mut self.decoder)? {
            self.nested(|this| visitor.visit_some(this))
        } else {
            visitor.visit_none()
        }
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        visitor.visit_unit()
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        visitor.visit_unit()
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        self.nested(|this| visitor.visit_newtype_struct(this))
    }

    fn deserialize_seq<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        let len = decode_len(&mut self.decoder, Elements::Unknown)?;
        self.visit_seq_of(len, true, visitor)
    }

    fn deserialize_tuple<V: Visitor<'de>>(self, len: usize, visitor: V) -> Result<V::Value, DecodeError> {
        self.visit_seq_of(len, false, visitor)
    }

    fn deserialize_tuple_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        len: usize,
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        self.visit_seq_of(len, false, visitor)
    }

    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, DecodeError> {
        let len = decode_len(&mut self.decoder, Elements::Unknown)?;
        self.visit_map_of(len, visitor)
    }

    fn deserialize_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        match (name, fields) {
            ("Duration", ["secs", "nanos"]) => self.visit_time(false, visitor),
            ("SystemTime", ["secs_since_epoch", "nanos_since_epoch"]) => self.visit_time(true, visitor),
            _ => self.visit_seq_of(fields.len(), false, visitor),
        }
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        _name: &'static str,
        _variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        // A boxed small variant of a large enum would otherwise hold memory unseen.
        self.decoder.claim_memory(size_of::<V::Value>())?;
        self.nested(|this| visitor.visit_enum(this))
    }

    fn is_human_readable(&self) -> bool {
        false
    }
}

impl<'de, 'b, 'a, D: Decoder, S: Strings<'de, Recorder<'a, D>>> de::EnumAccess<'de> for &'b mut SerdeDecoder<'a, D, S> {
    type Error = DecodeError;
    type Variant = Self;

    fn variant_seed<V: DeserializeSeed<'de>>(self, seed: V) -> Result<(V::Value, Self), DecodeError> {
        let index = self.value::<u32>()?;
        let variant = seed.deserialize(IntoDeserializer::<DecodeError>::into_deserializer(index))?;
        Ok((variant, self))
    }
}

impl<'de, 'b, 'a, D: Decoder, S: Strings<'de, Recorder<'a, D>>> de::VariantAccess<'de>
    for &'b mut SerdeDecoder<'a, D, S>
{
    type Error = DecodeError;

    fn unit_variant(self) -> Result<(), DecodeError> {
        Ok(())
    }

    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, DecodeError> {
        seed.deserialize(self)
    }

    fn tuple_variant<V: Visitor<'de>>(self, len: usize, visitor: V) -> Result<V::Value, DecodeError> {
        self.visit_seq_of(len, false, visitor)
    }

    fn struct_variant<V: Visitor<'de>>(
        self,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, DecodeError> {
        self.visit_seq_of(fields.len(), false, visitor)
    }
}
