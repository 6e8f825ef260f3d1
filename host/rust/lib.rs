//! Registration of the three derives. The work is done by the C++ core: the
//! input is handed over as token records, the output comes back the same
//! way, and every span taken from the input is restored on the way out.
extern crate proc_macro;

mod abi;
mod bridge;

use proc_macro::TokenStream;

#[proc_macro_derive(Encode, attributes(wexel))]
pub fn derive_encode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_ENCODE, input)
}

#[proc_macro_derive(Decode, attributes(wexel))]
pub fn derive_decode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_DECODE, input)
}

#[proc_macro_derive(BorrowDecode, attributes(wexel))]
pub fn derive_borrow_decode(input: TokenStream) -> TokenStream {
    bridge::derive(abi::DERIVE_BORROW_DECODE, input)
}
