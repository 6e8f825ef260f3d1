//! Round-trip checks shared by every test of encoded types.

use core::fmt::Debug;

use wexel::{BorrowDecode, Decode, Encode};

/// Encodes `value`, checks that `Decode` and `BorrowDecode` both give it back
/// and read every byte, and that no strict prefix of the bytes decodes.
/// Returns the bytes.
pub fn round_trip<T>(value: &T) -> Vec<u8>
where
    T: Encode + Decode<()> + for<'de> BorrowDecode<'de, ()> + PartialEq + Debug,
{
    let bytes = wexel::encode_to_vec(value).expect("encode");
    check_borrow_decode(value, &bytes);
    let (decoded, read) = wexel::decode_from_slice::<T>(&bytes).expect("decode");
    assert_eq!(&decoded, value, "Decode of {bytes:?}");
    assert_eq!(read, bytes.len(), "Decode of {bytes:?} read {read} bytes");
    for end in 0..bytes.len() {
        assert!(wexel::decode_from_slice::<T>(&bytes[..end]).is_err(), "Decode of the prefix {:?}", &bytes[..end]);
    }
    bytes
}

/// Checks that `BorrowDecode` gives `value` back from `bytes`, its encoding,
/// reading every byte, and that no strict prefix of the bytes decodes.
pub fn check_borrow_decode<'de, T>(value: &T, bytes: &'de [u8])
where
    T: BorrowDecode<'de, ()> + PartialEq + Debug,
{
    let (decoded, read) = wexel::borrow_decode_from_slice::<T>(bytes).expect("borrow_decode");
    assert_eq!(&decoded, value, "BorrowDecode of {bytes:?}");
    assert_eq!(read, bytes.len(), "BorrowDecode of {bytes:?} read {read} bytes");
    for end in 0..bytes.len() {
        assert!(
            wexel::borrow_decode_from_slice::<T>(&bytes[..end]).is_err(),
            "BorrowDecode of the prefix {:?}",
            &bytes[..end]
        );
    }
}

/// [`round_trip`] for types that borrow and so are only `BorrowDecode`:
/// encodes the value (given by reference), checks it with [`check_borrow_decode`] and gives the
/// bytes. A macro, because the decoded value borrows from bytes made here.
#[macro_export]
macro_rules! borrow_round_trip {
    ($value:expr) => {{
        let value: &_ = $value;
        let bytes = ::wexel::encode_to_vec(value).expect("encode");
        $crate::check::check_borrow_decode(value, &bytes);
        bytes
    }};
}

/// Little-endian bytes of a u64 length prefix, for spelling out expected encodings.
pub fn len(n: u64) -> [u8; 8] {
    n.to_le_bytes()
}

/// Concatenates byte pieces, for spelling out expected encodings.
pub fn concat(pieces: &[&[u8]]) -> Vec<u8> {
    pieces.concat()
}
