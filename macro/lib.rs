#![cfg_attr(not(doctest), doc = include_str!("doc/crate.md"))]
// The documentation's examples use the runtime `wexel`, which this crate
// cannot depend on; they are run as doctests of the runtime, which includes
// the same files. Here they are left out when doctests are collected.

// Registration of the three derives. The work is done by the C++ core: the
// input is handed over as token records, the output comes back the same
// way, and every span taken from the input is restored on the way out.
extern crate proc_macro;

use proc_macro::TokenStream;
use wexel_derive_bridge::{abi, bridge};

#[cfg_attr(not(doctest), doc = include_str!("doc/encode.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/attributes.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(Encode, attributes(wexel))]
pub fn derive_encode(input: TokenStream) -> TokenStream {
    derive(abi::DERIVE_ENCODE, input)
}

#[cfg_attr(not(doctest), doc = include_str!("doc/decode.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/attributes.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(Decode, attributes(wexel))]
pub fn derive_decode(input: TokenStream) -> TokenStream {
    derive(abi::DERIVE_DECODE, input)
}

#[cfg_attr(not(doctest), doc = include_str!("doc/borrow_decode.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/attributes.md"))]
#[cfg_attr(not(doctest), doc = include_str!("doc/routing_keys.md"))]
#[proc_macro_derive(BorrowDecode, attributes(wexel))]
pub fn derive_borrow_decode(input: TokenStream) -> TokenStream {
    derive(abi::DERIVE_BORROW_DECODE, input)
}

/// Runs one derive of the core on `input`. Here rather than in the bridge
/// crate: the call into the core from this crate's own code is what makes a
/// linker that reads archives in order (GNU ld) take the core's ABI object
/// from the archive before it reaches the C++ runtime library after it.
fn derive(kind: u32, input: TokenStream) -> TokenStream {
    bridge::call(input, |input, output| {
        // SAFETY: both point at live values for the length of the call.
        unsafe { abi::wexel_derive(kind, input, output) };
    })
}
