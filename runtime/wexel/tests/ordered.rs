//! Ordered maps and sets decoded from every short sequence of keys, in and
//! out of order, against a model: the collection when the keys strictly
//! ascend, else the error of the first pair that does not (a key equal to
//! the one before it is a duplicate, a smaller one out of order), whatever
//! the types of the keys and values.

use std::collections::{BTreeMap, BTreeSet};
use std::fmt::Debug;

use wexel::error::DecodeError;
use wexel::{Decode, Encode};

/// Every sequence of at most `max_len` keys from `0..keys`.
fn key_sequences(keys: u8, max_len: u32) -> Vec<Vec<u8>> {
    let mut all = vec![Vec::new()];
    let mut last = vec![Vec::new()];
    for _ in 0..max_len {
        last = last
            .iter()
            .flat_map(|sequence: &Vec<u8>| {
                (0..keys).map(move |key| {
                    let mut longer = sequence.clone();
                    longer.push(key);
                    longer
                })
            })
            .collect();
        all.extend(last.iter().cloned());
    }
    all
}

/// What decoding `keys` in this order gives, for a collection named `type_name`.
fn model(keys: &[u8], type_name: &'static str) -> Result<(), DecodeError> {
    for pair in keys.windows(2) {
        if pair[1] == pair[0] {
            return Err(DecodeError::DuplicateKey { type_name });
        }
        if pair[1] < pair[0] {
            return Err(DecodeError::UnorderedKeys { type_name });
        }
    }
    Ok(())
}

/// Decodes the entries `entries` (written as a sequence, in their order) as
/// a `T`, against the model of their keys; a decoded value re-encodes to
/// the bytes read.
fn check<T, E>(keys: &[u8], entries: &[E], type_name: &'static str)
where
    T: Decode<()> + Encode + Debug,
    E: Encode,
{
    let bytes = wexel::encode_to_vec(entries).unwrap();
    let decoded = wexel::decode_from_slice::<T>(&bytes);
    match (decoded, model(keys, type_name)) {
        (Ok((value, used)), Ok(())) => {
            assert_eq!(used, bytes.len(), "{type_name} {keys:?}");
            assert_eq!(wexel::encode_to_vec(&value).unwrap(), bytes, "{type_name} {keys:?}");
        }
        (found, expected) => assert_eq!(found.map(|_| ()), expected, "{type_name} {keys:?}"),
    }
}

#[test]
fn short_ordered_collections_take_ascending_keys_only() {
    for keys in key_sequences(3, 5) {
        let numbers: Vec<(u8, u16)> = keys.iter().map(|&key| (key, u16::from(key) * 300)).collect();
        check::<BTreeMap<u8, u16>, _>(&keys, &numbers, "BTreeMap");
        // Values of no size share one address.
        let units: Vec<(u8, ())> = keys.iter().map(|&key| (key, ())).collect();
        check::<BTreeMap<u8, ()>, _>(&keys, &units, "BTreeMap");
        let texts: Vec<(String, String)> = keys
            .iter()
            .map(|&key| (format!("key {key}"), format!("value {key}")))
            .collect();
        check::<BTreeMap<String, String>, _>(&keys, &texts, "BTreeMap");
        check::<BTreeSet<u8>, _>(&keys, &keys, "BTreeSet");
    }
}

#[test]
fn ordered_collections_of_keys_without_size_hold_one_at_most() {
    for len in 0..4 {
        let units = vec![((), 7u8); len];
        let expected = if len < 2 {
            Ok(())
        } else {
            Err(DecodeError::DuplicateKey { type_name: "BTreeMap" })
        };
        let bytes = wexel::encode_to_vec(&units).unwrap();
        assert_eq!(
            wexel::decode_from_slice::<BTreeMap<(), u8>>(&bytes).map(|_| ()),
            expected,
            "{len} entries"
        );
    }
}
