//! Types with hand-written `Encode`, `Decode` and `BorrowDecode` impls in
//! exactly the shape that the wexel derives generate: the same impl headers,
//! where-clauses, signatures and bodies, token for token, with the default
//! library path `::wexel`. Compiling them pins the runtime to what generated
//! code names; the tests round-trip them and pin their bytes.
//!
//! The modules holding the impls shadow the prelude's `Result`, `Ok`, `Err`,
//! `Option`, `Some` and `None`, as a user's crate might, to show that the
//! generated shape names everything by absolute path.
//!
//! The same type definitions with `#[derive(...)]` in place of the impls must
//! produce the same bytes; [`check`] holds the checks both can share.

pub mod check;
pub mod enums;
pub mod structs;
pub mod support;
