//! Shared pointers, boxed slices and `Cow`: as the value they hold.

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::rc::Rc;
use alloc::string::String;
#[cfg(target_has_atomic = "ptr")]
use alloc::sync::Arc;
use alloc::vec::Vec;

use crate::de::{BorrowDecode, BorrowDecoder, Decode, Decoder, Pointee, REFERENCE_COUNTS};
use crate::enc::Encode;
use crate::error::DecodeError;

encode_via! {
    [T: Encode + ?Sized] Rc<T> => |rc| &**rc;
    ['a, B: Encode + ToOwned + ?Sized] Cow<'a, B> => |cow| &**cow;
}

#[cfg(target_has_atomic = "ptr")]
encode_via! {
    [T: Encode + ?Sized] Arc<T> => |arc| &**arc;
}

decode_via! {
    [T] Rc<T> => Pointee<T>, |Pointee(value)| Ok(Rc::new(value));
    [] Box<str> => String, |text| Ok(text.into_boxed_str());
    [T] Box<[T]> => Vec<T>, |elements| Ok(elements.into_boxed_slice());
}

#[cfg(target_has_atomic = "ptr")]
decode_via! {
    [T] Arc<T> => Pointee<T>, |Pointee(value)| Ok(Arc::new(value));
}

/// `Decode` and `BorrowDecode` of shared slices, read as the vector or string
/// they are made from: `[generics] Type => Inner, |value| build, element size;`.
/// The shared copy is claimed, with its reference counts, before it is made,
/// and the vector or string released once it is freed.
macro_rules! shared_slice_decode {
    ($([$($generics:tt)*] $ty:ty => $inner:ty, |$value:ident| $build:expr, $size:expr;)*) => {$(
        impl<Context, $($generics)*> Decode<Context> for $ty
        where
            $inner: Decode<Context>,
        {
            fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                let $value = <$inner as Decode<Context>>::decode(decoder)?;
                share(decoder, $value.len().saturating_mul($size), || $build)
            }
        }

        impl<'de, Context, $($generics)*> BorrowDecode<'de, Context> for $ty
        where
            $inner: BorrowDecode<'de, Context>,
        {
            fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
                let $value = <$inner as BorrowDecode<'de, Context>>::borrow_decode(decoder)?;
                share(decoder, $value.len().saturating_mul($size), || $build)
            }
        }
    )*};
}

/// Makes a shared copy of `bytes` bytes with `build`, claiming it with its
/// reference counts first and releasing the bytes of what it was copied from.
fn share<D: Decoder + ?Sized, T>(decoder: &mut D, bytes: usize, build: impl FnOnce() -> T) -> Result<T, DecodeError> {
    decoder.claim_memory(bytes.saturating_add(REFERENCE_COUNTS))?;
    let shared = build();
    decoder.release_memory(bytes);
    Ok(shared)
}

shared_slice_decode! {
    [] Rc<str> => String, |text| Rc::from(text), 1;
    [T] Rc<[T]> => Vec<T>, |elements| Rc::from(elements), core::mem::size_of::<T>();
}

#[cfg(target_has_atomic = "ptr")]
shared_slice_decode! {
    [] Arc<str> => String, |text| Arc::from(text), 1;
    [T] Arc<[T]> => Vec<T>, |elements| Arc::from(elements), core::mem::size_of::<T>();
}

/// `Decode` of a `Cow` gives an owned value.
impl<'a, Context, B: ToOwned + ?Sized> Decode<Context> for Cow<'a, B>
where
    B::Owned: Decode<Context>,
{
    fn decode<D: Decoder<Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        B::Owned::decode(decoder).map(Cow::Owned)
    }
}

/// `BorrowDecode` of a `Cow` borrows where `B` can: see [`BorrowDecodeCow`].
impl<'a, 'de: 'a, Context, B: BorrowDecodeCow<'de, Context> + ?Sized> BorrowDecode<'de, Context> for Cow<'a, B> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(decoder: &mut D) -> Result<Self, DecodeError> {
        B::borrow_decode_cow(decoder)
    }
}

/// The types a `Cow<'de, Self>` holds when it is borrow-decoded: `str` and
/// `[u8]` borrow from the input (`Cow::Borrowed`); every sized `Clone` type
/// that is `BorrowDecode` is decoded as an owned value (`Cow::Owned`).
/// `Cow<'_, [T]>` of other element types has only `Decode`, which owns.
///
/// A borrowed `Cow<'a, B>` lives no longer than the input, so its
/// `BorrowDecode` needs `'de: 'a`. A field `Cow<'static, str>` therefore
/// borrow-decodes only from `'static` input: the `Decode` derive's
/// `BorrowDecode` impl asks `'__de: 'static` for it. To borrow-decode such a
/// type from any input, give the field
/// `#[wexel(decode_with = "wexel::de::decode_owned")]` (see
/// [`decode_owned`](crate::de::decode_owned)), which reads it with `Decode`
/// in both impls.
pub trait BorrowDecodeCow<'de, Context>: ToOwned + 'de {
    /// Reads one `Cow` from `decoder`.
    fn borrow_decode_cow<D: BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
    ) -> Result<Cow<'de, Self>, DecodeError>;
}

impl<'de, Context> BorrowDecodeCow<'de, Context> for str {
    fn borrow_decode_cow<D: BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
    ) -> Result<Cow<'de, Self>, DecodeError> {
        <&'de str>::borrow_decode(decoder).map(Cow::Borrowed)
    }
}

impl<'de, Context> BorrowDecodeCow<'de, Context> for [u8] {
    fn borrow_decode_cow<D: BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
    ) -> Result<Cow<'de, Self>, DecodeError> {
        <&'de [u8]>::borrow_decode(decoder).map(Cow::Borrowed)
    }
}

impl<'de, Context, T: Clone + BorrowDecode<'de, Context> + 'de> BorrowDecodeCow<'de, Context> for T {
    fn borrow_decode_cow<D: BorrowDecoder<'de, Context = Context>>(
        decoder: &mut D,
    ) -> Result<Cow<'de, Self>, DecodeError> {
        T::borrow_decode(decoder).map(Cow::Owned)
    }
}
