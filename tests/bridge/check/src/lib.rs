//! The bridge's tests live in tests/; this crate only carries them.
