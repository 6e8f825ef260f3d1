//! The core's test entry points (abi/testing.h), declared for Rust. They are
//! compiled into this crate's core only (see test-sources.txt), never into
//! the derive crate's.

use std::ffi::c_char;

use crate::abi::{WexelInput, WexelOutput};

/// `wexel_test_lex`'s status on a lex error: message, line and column set.
pub const STATUS_LEX_ERROR: i32 = 2;

pub const TEST_INTERNAL_ABORT: u32 = 0;
pub const TEST_BAD_ALLOC: u32 = 1;
pub const TEST_FOREIGN: u32 = 2;

extern "C" {
    pub fn wexel_test_roundtrip(input: *const WexelInput, output: *mut WexelOutput) -> i32;
    pub fn wexel_test_lex(text: *const c_char, text_len: usize, output: *mut WexelOutput) -> i32;
    pub fn wexel_test_abort(failure: u32, message: *const c_char, message_len: usize, output: *mut WexelOutput) -> i32;
}
