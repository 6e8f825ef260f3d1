//! Registration of the three derives; the work is done by the C++ core.
extern crate proc_macro;
use proc_macro::TokenStream;

#[proc_macro_derive(Encode, attributes(wexel))]
pub fn derive_encode(_input: TokenStream) -> TokenStream { TokenStream::new() }

#[proc_macro_derive(Decode, attributes(wexel))]
pub fn derive_decode(_input: TokenStream) -> TokenStream { TokenStream::new() }

#[proc_macro_derive(BorrowDecode, attributes(wexel))]
pub fn derive_borrow_decode(_input: TokenStream) -> TokenStream { TokenStream::new() }
