//! What the `serde` module holds when the `serde` feature is off: the names
//! a `#[wexel(with_serde)]` field's derived code refers to, whose impls ask
//! for a trait nothing implements, so that the compiler reports at the field
//! that it needs the feature.

use crate::de::{BorrowDecode, BorrowDecoder, Decode, Decoder};
use crate::enc::{Encode, Encoder};
use crate::error::{DecodeError, EncodeError};

/// Implemented by no type: the bound that makes a `with_serde` field fail to
/// compile without the `serde` feature.
#[diagnostic::on_unimplemented(
    message = "a `#[wexel(with_serde)]` field needs the `serde` feature of `wexel`",
    label = "`with_serde` routes this field through serde, which the `serde` feature of `wexel` brings",
    note = "enable it in Cargo.toml: `wexel = {{ version = \"0.2\", features = [\"serde\"] }}`"
)]
pub trait SerdeFeatureRequired {
    /// Never called: no type implements the trait.
    fn unreachable<R>() -> R;
}

/// Needs the `serde` feature.
pub struct Compat<T>(pub T);

/// Needs the `serde` feature.
pub struct BorrowCompat<T>(pub T);

impl<T: SerdeFeatureRequired> Encode for Compat<T> {
    fn encode<E: Encoder>(&self, _encoder: &mut E) -> Result<(), EncodeError> {
        T::unreachable()
    }
}

impl<T: SerdeFeatureRequired> Encode for BorrowCompat<T> {
    fn encode<E: Encoder>(&self, _encoder: &mut E) -> Result<(), EncodeError> {
        T::unreachable()
    }
}

impl<Context, T: SerdeFeatureRequired> Decode<Context> for Compat<T> {
    fn decode<D: Decoder<Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        T::unreachable()
    }
}

impl<'de, Context, T: SerdeFeatureRequired> BorrowDecode<'de, Context> for Compat<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        T::unreachable()
    }
}

impl<Context, T: SerdeFeatureRequired> Decode<Context> for BorrowCompat<T> {
    fn decode<D: Decoder<Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        T::unreachable()
    }
}

impl<'de, Context, T: SerdeFeatureRequired> BorrowDecode<'de, Context> for BorrowCompat<T> {
    fn borrow_decode<D: BorrowDecoder<'de, Context = Context>>(_decoder: &mut D) -> Result<Self, DecodeError> {
        T::unreachable()
    }
}
