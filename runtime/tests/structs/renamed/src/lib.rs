//! Structs derived in a crate that reaches the runtime only as `runtime`, so
//! generated code compiles only when every path into the runtime is the one
//! the `crate` setting gives: the trait paths, the default predicates, the
//! encoder and decoder bounds, the error types and the serde wrappers.

// No `wexel` in scope under any name but these.
pub mod rt {
    pub use runtime::*;
}
extern crate runtime as aliased;

use serde::{Deserialize, Serialize};

/// A serde-only field type.
#[derive(Serialize, Deserialize, Clone, Debug, PartialEq)]
pub struct Stamp {
    pub secs: u32,
}

/// The Cargo name of the dependency, as an absolute path.
#[derive(runtime::Encode, runtime::Decode, Debug, PartialEq)]
#[wexel(crate = "::runtime")]
pub struct Absolute<T> {
    pub item: T,
    #[wexel(with_serde)]
    pub stamp: Stamp,
}

/// A re-export module, by a path relative to the crate.
#[derive(rt::Encode, rt::Decode, Debug, PartialEq)]
#[wexel(crate = "crate::rt")]
pub struct Reexported<'a, T>(
    pub T,
    #[wexel(with_serde)] pub Stamp,
    pub core::marker::PhantomData<&'a ()>,
);

/// An `extern crate` alias, with a borrowing field and a BorrowDecode derive.
#[derive(aliased::Encode, aliased::BorrowDecode, Debug, PartialEq)]
#[wexel(crate = "aliased")]
pub struct Aliased<'a, T> {
    pub name: &'a str,
    pub item: T,
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn every_runtime_path_goes_through_the_setting() {
        // The default configuration, then the fixed-width one.
        let fixed = runtime::config::FixedWidth;
        let value = Absolute {
            item: 1u8,
            stamp: Stamp { secs: 2 },
        };
        let bytes = runtime::encode_to_vec(&value).unwrap();
        assert_eq!(bytes, [1, 2]);
        assert_eq!(
            runtime::encode_to_vec_with_config(&value, fixed).unwrap(),
            [1, 2, 0, 0, 0]
        );
        assert_eq!(runtime::decode_from_slice::<Absolute<u8>>(&bytes).unwrap(), (value, 2));

        let value = Reexported(3u16, Stamp { secs: 4 }, core::marker::PhantomData);
        let bytes = runtime::encode_to_vec(&value).unwrap();
        assert_eq!(bytes, [3, 4]);
        assert_eq!(
            runtime::encode_to_vec_with_config(&value, fixed).unwrap(),
            [3, 0, 4, 0, 0, 0]
        );
        assert_eq!(
            runtime::decode_from_slice::<Reexported<'_, u16>>(&bytes).unwrap(),
            (value, 2)
        );

        let value = Aliased { name: "a", item: 'b' };
        let bytes = runtime::encode_to_vec(&value).unwrap();
        assert_eq!(bytes, [1, b'a', b'b']);
        assert_eq!(
            runtime::encode_to_vec_with_config(&value, fixed).unwrap(),
            [1, 0, 0, 0, 0, 0, 0, 0, b'a', b'b', 0, 0, 0]
        );
        assert_eq!(
            runtime::borrow_decode_from_slice::<Aliased<'_, char>>(&bytes).unwrap(),
            (value, bytes.len())
        );
    }
}
