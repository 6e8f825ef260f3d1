//! Compile-fail cases for the runtime and its derives; the cases live in
//! `tests/ui`, one folder per topic, and `tests/ui.rs` runs them.
