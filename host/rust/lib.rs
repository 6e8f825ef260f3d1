//! Registration of the three derives. The work is done by the C++ core: the
//! input is handed over as token records, the output comes back the same
//! way, and every span taken from the input is restored on the way out.
extern crate proc_macro;

mod abi;
mod bridge;

use proc_macro::TokenStream;

/// Derives `wexel::Encode`: the fields in declaration order; for an enum, the variant
/// index as a `u32` first.
///
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(Encode, attributes(wexel))]
pub fn derive_encode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_ENCODE, input)
}

/// Derives `wexel::Decode`, and with it `wexel::BorrowDecode`: the fields read back
/// in declaration order.
///
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(Decode, attributes(wexel))]
pub fn derive_decode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_DECODE, input)
}

/// Derives `wexel::BorrowDecode` alone, for types that borrow from the input.
///
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(BorrowDecode, attributes(wexel))]
pub fn derive_borrow_decode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_BORROW_DECODE, input)
}
