//! Shared pointers, boxed slices and `Cow`: as the value they hold.

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::rc::Rc;
use alloc::string::String;
#[cfg(target_has_atomic = "ptr")]
use alloc::sync::Arc;
use alloc::vec::Vec;

use crate::de::{BorrowDecode, BorrowDecoder, Decode, Decoder, Pointee};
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
    [] Rc<str> => String, |text| Ok(Rc::from(text));
    [T] Rc<[T]> => Vec<T>, |elements| Ok(Rc::from(elements));
    [] Box<str> => String, |text| Ok(text.into_boxed_str());
    [T] Box<[T]> => Vec<T>, |elements| Ok(elements.into_boxed_slice());
}

#[cfg(target_has_atomic = "ptr")]
decode_via! {
    [T] Arc<T> => Pointee<T>, |Pointee(value)| Ok(Arc::new(value));
    [] Arc<str> => String, |text| Ok(Arc::from(text));
    [T] Arc<[T]> => Vec<T>, |elements| Ok(Arc::from(elements));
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
/// `BorrowDecode` needs `'de: 'a`. A field `Cow<'static, str>` therefore has
/// `Decode` but no `BorrowDecode` for any shorter input lifetime, and the
/// `Decode` derive, which writes both impls, rejects it; a lifetime parameter
/// (`Cow<'a, str>`) or `String` serves there.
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
