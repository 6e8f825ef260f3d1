//! `NoopEncode` and `NoopDecode` accept what the wexel derives accept and
//! return no tokens, so a crate deriving them pays only for the compiler's
//! side of two derive calls per type.
extern crate proc_macro;

use proc_macro::TokenStream;

#[proc_macro_derive(NoopEncode, attributes(wexel))]
pub fn noop_encode(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}

#[proc_macro_derive(NoopDecode, attributes(wexel))]
pub fn noop_decode(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}
