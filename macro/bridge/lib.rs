//! The bridge between the compiler's token streams and the C++ core of
//! wexel_derive: the core's C ABI declared for Rust, and the conversion of
//! token streams to its records and back. For wexel_derive only, which links
//! the core; nothing here is a public interface.
extern crate proc_macro;

pub mod abi;
pub mod bridge;
