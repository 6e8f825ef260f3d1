//! Helpers shared by the layout tests.

use std::fmt::Debug;

use wexel::{BorrowDecode, Decode, Encode};

/// The bytes of a length prefix.
pub fn len(n: u64) -> Vec<u8> {
    n.to_le_bytes().to_vec()
}

/// The pieces one after the other.
pub fn cat(pieces: &[&[u8]]) -> Vec<u8> {
    pieces.concat()
}

/// Checks that `value` encodes to `expected` and that both decoders give it back from exactly those bytes.
pub fn layout<T>(value: T, expected: &[u8])
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + PartialEq + Debug,
{
    assert_eq!(wexel::encode_to_vec(&value).unwrap(), expected, "encoding of {value:?}");
    assert_eq!(wexel::decode_from_slice::<T>(expected).unwrap(), (value, expected.len()));
    let (borrowed, read) = wexel::borrow_decode_from_slice::<T>(expected).unwrap();
    assert_eq!(read, expected.len());
    assert_eq!(wexel::encode_to_vec(&borrowed).unwrap(), expected);
}
