//! Paths, OS strings and C strings: as strings and byte strings.
//!
//! A `Path` or `OsStr` is written as its UTF-8 text, like a `str`, so that it
//! reads back on every platform; one that is not UTF-8 fails to encode with
//! [`EncodeError::NotUtf8`], and bytes that are not UTF-8 fail to decode with
//! [`DecodeError::InvalidUtf8`]. A `CStr` is written as its bytes without the
//! terminating NUL, like a `[u8]`; a NUL among them fails to decode with
//! [`DecodeError::InteriorNul`].

use alloc::ffi::CString;
#[cfg(feature = "std")]
use alloc::string::String;
use alloc::vec::Vec;
use core::ffi::CStr;
#[cfg(feature = "std")]
use std::ffi::{OsStr, OsString};
#[cfg(feature = "std")]
use std::path::{Path, PathBuf};

#[cfg(feature = "std")]
use crate::enc::{Encode, Encoder};
use crate::error::DecodeError;
#[cfg(feature = "std")]
use crate::error::EncodeError;

/// `Encode` of text types that may not be UTF-8: `Type, "name";`.
#[cfg(feature = "std")]
macro_rules! utf8_encode {
    ($($ty:ty, $name:literal;)*) => {$(
        impl Encode for $ty {
            fn encode<E: Encoder>(&self, encoder: &mut E) -> Result<(), EncodeError> {
                self.to_str().ok_or(EncodeError::NotUtf8 { type_name: $name })?.encode(encoder)
            }
        }
    )*};
}

#[cfg(feature = "std")]
utf8_encode! {
    Path, "Path";
    OsStr, "OsStr";
}

#[cfg(feature = "std")]
encode_via! {
    [] PathBuf => |path| path.as_path();
    [] OsString => |text| text.as_os_str();
}

#[cfg(feature = "std")]
decode_via! {
    [] PathBuf => String, |text| Ok(PathBuf::from(text));
    [] OsString => String, |text| Ok(OsString::from(text));
}

/// A borrowed path or OS string is made from a borrowed `str`.
#[cfg(feature = "std")]
macro_rules! borrowed_text_decode {
    ($($ty:ident),*) => {$(
        impl<'a, 'de: 'a, Context> crate::de::BorrowDecode<'de, Context> for &'a $ty {
            fn borrow_decode<D: crate::de::BorrowDecoder<'de, Context = Context>>(
                decoder: &mut D,
            ) -> Result<Self, DecodeError> {
                <&'a str as crate::de::BorrowDecode<'de, Context>>::borrow_decode(decoder).map($ty::new)
            }
        }
    )*};
}

#[cfg(feature = "std")]
borrowed_text_decode!(Path, OsStr);

encode_via! {
    [] CStr => |text| text.to_bytes();
    [] CString => |text| text.as_c_str();
}

/// The C string of `bytes`, which must hold no NUL.
fn c_string(bytes: Vec<u8>) -> Result<CString, DecodeError> {
    CString::new(bytes).map_err(|error| DecodeError::InteriorNul {
        position: error.nul_position(),
    })
}

decode_via! {
    [] CString => crate::std_types::Bytes, |bytes| c_string(bytes.0);
}
