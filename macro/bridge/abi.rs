//! The C ABI of the core (abi/abi.h), declared for Rust.
#![allow(dead_code)]

use std::ffi::{c_char, c_void};

pub const TOKEN_GROUP: u8 = 0;
pub const TOKEN_IDENT: u8 = 1;
pub const TOKEN_PUNCT: u8 = 2;
pub const TOKEN_LITERAL: u8 = 3;
/// Source text of call-site trees, to be lexed and spliced in (derive output).
pub const TOKEN_TEXT: u8 = 4;

pub const DELIMITER_PARENTHESIS: u8 = 0;
pub const DELIMITER_BRACE: u8 = 1;
pub const DELIMITER_BRACKET: u8 = 2;
pub const DELIMITER_NONE: u8 = 3;

/// Flag of a span index in the core's output: located at the span of the
/// index in the other bits, resolved at the call site.
pub const SPAN_LOCATED: u32 = 0x8000_0000;

pub const SPACING_ALONE: u8 = 0;
pub const SPACING_JOINT: u8 = 1;

pub const STATUS_OK: i32 = 0;
pub const STATUS_ABORT: i32 = 1;

pub const DERIVE_ENCODE: u32 = 0;
pub const DERIVE_DECODE: u32 = 1;
pub const DERIVE_BORROW_DECODE: u32 = 2;

/// One token tree without its children; a group's record is followed by the
/// `group_len` records inside it.
#[repr(C)]
#[derive(Clone, Copy, Default)]
pub struct WexelToken {
    pub kind: u8,
    /// Group: its delimiter; punct: its spacing.
    pub detail: u8,
    pub punct: u8,
    pub reserved: u8,
    /// Index into the span table; 0 is the call site. In output, with
    /// `SPAN_LOCATED` set: located there, resolved at the call site.
    pub span: u32,
    pub text_offset: u32,
    pub text_len: u32,
    pub group_len: u32,
}

const _: () = assert!(std::mem::size_of::<WexelToken>() == 20);

#[repr(C)]
pub struct WexelInput {
    pub tokens: *const WexelToken,
    pub token_count: usize,
    pub text: *const c_char,
    pub text_len: usize,
}

#[repr(C)]
pub struct WexelOutput {
    pub status: i32,
    pub tokens: *const WexelToken,
    pub token_count: usize,
    pub text: *const c_char,
    pub text_len: usize,
    pub message: *const c_char,
    pub message_len: usize,
    pub line: u32,
    pub column: u32,
    pub storage: *mut c_void,
}

extern "C" {
    pub fn wexel_derive(kind: u32, input: *const WexelInput, output: *mut WexelOutput) -> i32;
    pub fn wexel_output_free(output: *mut WexelOutput);
}
