//! A struct of 2,000 fields of drop types: its derived impls build (in time
//! and memory that grow linearly with the fields) and read back what they
//! wrote. The benchmark (`bench/run.py --wide-struct 2000,5000`) measures
//! the build against serde's derives; this crate only checks that it builds
//! and works. (At 5,000 fields the derived code builds too, but a debug
//! build of a crate that instantiates its decoding, as this test does,
//! overflows the compiler's default stack, as serde's derive does there.)
include!(concat!(env!("OUT_DIR"), "/wide.rs"));
