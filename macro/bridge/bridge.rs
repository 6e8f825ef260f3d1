//! Token streams to the core's records and back.
//!
//! `flatten` writes a stream as pre-order records plus one text buffer and
//! keeps every input tree, so a record's span is an index the core carries
//! around without knowing what it means: span `k` is the span of input tree
//! `k - 1`, span 0 the call site. `rebuild` turns records into compiler
//! tokens again. A token or group the core hands back unchanged from the
//! input is returned as the input's own tree: that keeps what the records
//! cannot carry (a group's separate open and close spans) and saves calls
//! into the compiler. A text record (runs of call-site trees the core wrote
//! as source text) is lexed by the compiler in one call. Both walk the trees
//! with explicit stacks.
#![allow(dead_code)]

use std::ffi::c_char;
use std::fmt::Write;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::abi::{self, WexelInput, WexelOutput, WexelToken};

/// The characters a punct can be: the core's list (tokens/punct_chars.def),
/// which a test compares with this copy.
const PUNCT_CHARS: &str = "!#$%&'*+,-./:;<=>?@^|~";

/// The most trees a group's vector reserves ahead.
const MAX_RESERVED_TREES: usize = 64;

/// Whether each ASCII byte is one of `PUNCT_CHARS`: one lookup per punct
/// record instead of a search of the list.
const IS_PUNCT: [bool; 128] = {
    let mut table = [false; 128];
    let chars = PUNCT_CHARS.as_bytes();
    let mut i = 0;
    while i < chars.len() {
        table[chars[i] as usize] = true;
        i += 1;
    }
    table
};

/// A stream as records, with the trees they were made from.
pub struct Flattened {
    pub tokens: Vec<WexelToken>,
    pub text: String,
    /// The input tree of each record, in record order.
    pub trees: Vec<TokenTree>,
}

impl Flattened {
    /// The ABI view; valid while `self` is.
    pub fn input(&self) -> WexelInput {
        WexelInput {
            tokens: self.tokens.as_ptr(),
            token_count: self.tokens.len(),
            text: self.text.as_ptr() as *const c_char,
            text_len: self.text.len(),
        }
    }

    /// The compiler span behind a record's span index: an input tree's
    /// span, or, with the located flag, the call site located there (names
    /// resolve as at the call site, errors point at the input tree).
    fn span(&self, index: u32) -> Span {
        if index & abi::SPAN_LOCATED != 0 {
            return Span::call_site().located_at(self.span(index & !abi::SPAN_LOCATED));
        }
        match index.checked_sub(1).and_then(|i| self.trees.get(i as usize)) {
            Some(tree) => tree.span(),
            None => Span::call_site(),
        }
    }
}

/// Room reserved ahead for the records of an input, which holds a type
/// definition: most fit, so that the vectors do not grow record by record.
const RESERVED_RECORDS: usize = 128;

pub fn flatten(stream: TokenStream) -> Flattened {
    let mut flat = Flattened {
        tokens: Vec::with_capacity(RESERVED_RECORDS),
        text: String::with_capacity(4 * RESERVED_RECORDS),
        trees: Vec::with_capacity(RESERVED_RECORDS),
    };
    // Each open group: its trees still to visit and the index of its record.
    let mut open: Vec<(proc_macro::token_stream::IntoIter, Option<usize>)> = vec![(stream.into_iter(), None)];
    while let Some((trees, group_record)) = open.last_mut() {
        let Some(tree) = trees.next() else {
            if let Some(g) = *group_record {
                flat.tokens[g].group_len = to_u32(flat.tokens.len() - g - 1);
            }
            open.pop();
            continue;
        };
        let index = to_u32(flat.tokens.len() + 1);
        assert!(
            index & abi::SPAN_LOCATED == 0,
            "token stream too large for the core's span indices"
        );
        let mut record = WexelToken {
            span: index,
            ..WexelToken::default()
        };
        match &tree {
            TokenTree::Group(group) => {
                record.kind = abi::TOKEN_GROUP;
                record.detail = match group.delimiter() {
                    Delimiter::Parenthesis => abi::DELIMITER_PARENTHESIS,
                    Delimiter::Brace => abi::DELIMITER_BRACE,
                    Delimiter::Bracket => abi::DELIMITER_BRACKET,
                    Delimiter::None => abi::DELIMITER_NONE,
                };
                open.push((group.stream().into_iter(), Some(flat.tokens.len())));
            }
            TokenTree::Ident(ident) => {
                record.kind = abi::TOKEN_IDENT;
                push_text(&mut flat.text, &mut record, ident);
            }
            TokenTree::Punct(punct) => {
                record.kind = abi::TOKEN_PUNCT;
                record.detail = match punct.spacing() {
                    Spacing::Joint => abi::SPACING_JOINT,
                    _ => abi::SPACING_ALONE,
                };
                record.punct = punct.as_char() as u8;
            }
            TokenTree::Literal(literal) => {
                record.kind = abi::TOKEN_LITERAL;
                push_text(&mut flat.text, &mut record, literal);
            }
        }
        flat.tokens.push(record);
        flat.trees.push(tree);
    }
    flat
}

/// Appends a token's text to the buffer and points the record at it;
/// written in place, without a string of its own.
fn push_text(buffer: &mut String, record: &mut WexelToken, token: &dyn std::fmt::Display) {
    let start = buffer.len();
    write!(buffer, "{token}").expect("writing to a string cannot fail");
    record.text_offset = to_u32(start);
    record.text_len = to_u32(buffer.len() - start);
    to_u32(buffer.len());
}

fn to_u32(n: usize) -> u32 {
    u32::try_from(n).expect("token stream too large for the core's records")
}

/// Rebuilds compiler tokens from the core's records, given the input the
/// call was made with. With `reuse_input`, unchanged input trees are handed
/// back as they came; without, every tree is made anew (for tests).
pub fn rebuild(tokens: &[WexelToken], text: &str, input: &Flattened, reuse_input: bool) -> Result<TokenStream, String> {
    struct Open {
        /// Index of the group's record, and one past its last record.
        start: usize,
        end: usize,
        delimiter: Delimiter,
        span: Span,
        /// Trees made since the last text record.
        trees: Vec<TokenTree>,
        /// The group's contents before `trees`, once a text record came.
        stream: Option<TokenStream>,
        /// The input group this one may be a copy of, while it still is.
        copy_of: Option<usize>,
    }
    impl Open {
        /// Moves the pending trees to the end of `stream`: one call into the
        /// compiler, which appends them in place.
        fn flush(&mut self) {
            if self.trees.is_empty() {
                return;
            }
            let trees = std::mem::take(&mut self.trees);
            match &mut self.stream {
                Some(stream) => stream.extend(trees),
                None => self.stream = Some(trees.into_iter().collect()),
            }
        }
        fn into_stream(mut self) -> TokenStream {
            if self.stream.is_none() {
                return self.trees.into_iter().collect();
            }
            self.flush();
            self.stream.unwrap_or_default()
        }
    }
    /// Closes `cur` into its parent, the innermost of `outer`.
    fn close(cur: &mut Open, outer: &mut Vec<Open>, input: &Flattened) {
        let parent = outer.pop().expect("a group inside the root");
        let g = std::mem::replace(cur, parent);
        match g.copy_of {
            Some(i) => cur.trees.push(input.trees[i].clone()),
            None => {
                let (delimiter, span) = (g.delimiter, g.span);
                let mut group = Group::new(delimiter, g.into_stream());
                group.set_span(span);
                cur.trees.push(TokenTree::Group(group));
                cur.copy_of = None;
            }
        }
    }

    // Written for a crate built without optimisation (proc macros are, in
    // the dev profile): slices indexed directly, the innermost group held
    // apart from the stack of the outer ones, no helper calls per record.
    let n = tokens.len();
    let in_tokens: &[WexelToken] = &input.tokens;
    let in_text = input.text.as_bytes();
    let out_text = text.as_bytes();
    // The innermost open group; the outer ones, the root first.
    let mut cur = Open {
        start: 0,
        end: n,
        delimiter: Delimiter::None,
        span: Span::call_site(),
        trees: Vec::new(),
        stream: None,
        copy_of: None,
    };
    let mut outer: Vec<Open> = Vec::new();
    // The span of the last located record, and each one made so far by its
    // input token: located tokens come in runs at one input token, the
    // same input token's runs recur (a field in each impl and in each
    // struct expression), and making one is a call into the compiler.
    let call_site = Span::call_site();
    let mut located: (u32, Span) = (0, call_site);
    let mut located_at: Vec<Option<Span>> = Vec::new();
    let mut i = 0;
    while i < n {
        while cur.end == i && !outer.is_empty() {
            close(&mut cur, &mut outer, input);
        }
        let record = &tokens[i];
        let span_index = record.span;
        // A record unchanged from the input tree its span names: the same
        // kind, delimiter or spacing, character, text and group length.
        let mut source = usize::MAX;
        if reuse_input
            && span_index != 0
            && span_index & abi::SPAN_LOCATED == 0
            && ((span_index - 1) as usize) < in_tokens.len()
        {
            let k = (span_index - 1) as usize;
            let s = &in_tokens[k];
            if s.kind == record.kind
                && s.detail == record.detail
                && s.punct == record.punct
                && s.group_len == record.group_len
                && s.text_len == record.text_len
            {
                let same = if record.text_len == 0 {
                    true
                } else {
                    let (a, b) = (record.text_offset as usize, s.text_offset as usize);
                    let len = record.text_len as usize;
                    a + len <= out_text.len() && b + len <= in_text.len() && out_text[a..a + len] == in_text[b..b + len]
                };
                if same {
                    source = k;
                }
            }
        }
        // The parent stays a copy only if this record is the input record
        // at the same position inside the parent's input group.
        if let Some(p) = cur.copy_of {
            if source != p + (i - cur.start) {
                cur.copy_of = None;
            }
        }
        let span = if span_index == 0 {
            call_site
        } else if span_index & abi::SPAN_LOCATED == 0 {
            // A token handed back from the input keeps its own span; a
            // group needs the span in case it turns out changed.
            if source != usize::MAX && record.kind != abi::TOKEN_GROUP {
                call_site
            } else {
                input.span(span_index)
            }
        } else {
            if located.0 != span_index {
                let k = (span_index & !abi::SPAN_LOCATED) as usize;
                if located_at.is_empty() {
                    located_at.resize(in_tokens.len() + 1, None);
                }
                let span = match located_at.get(k) {
                    Some(Some(span)) => *span,
                    _ => {
                        let span = input.span(span_index);
                        if k < located_at.len() {
                            located_at[k] = Some(span);
                        }
                        span
                    }
                };
                located = (span_index, span);
            }
            located.1
        };
        let tree = match record.kind {
            abi::TOKEN_GROUP => {
                let delimiter = match record.detail {
                    abi::DELIMITER_PARENTHESIS => Delimiter::Parenthesis,
                    abi::DELIMITER_BRACE => Delimiter::Brace,
                    abi::DELIMITER_BRACKET => Delimiter::Bracket,
                    abi::DELIMITER_NONE => Delimiter::None,
                    d => return Err(format!("the derive core returned an unknown delimiter {d}")),
                };
                let group_len = record.group_len as usize;
                if group_len > cur.end - (i + 1) {
                    return Err("the derive core returned a group that overruns its parent".into());
                }
                // Its records bound the number of its trees; capped, so that
                // deeply nested groups do not each reserve for all of their
                // descendants.
                let reserve = if group_len < MAX_RESERVED_TREES {
                    group_len
                } else {
                    MAX_RESERVED_TREES
                };
                let copy_of = if source != usize::MAX { Some(source) } else { None };
                let group = Open {
                    start: i,
                    end: i + 1 + group_len,
                    delimiter,
                    span,
                    trees: Vec::with_capacity(reserve),
                    stream: None,
                    copy_of,
                };
                outer.push(std::mem::replace(&mut cur, group));
                i += 1;
                continue;
            }
            abi::TOKEN_TEXT => {
                let source = record_text(text, record)?;
                let lexed: TokenStream = match source.parse() {
                    Ok(lexed) => lexed,
                    Err(_) => return Err(format!("the derive core returned text that does not lex: `{source}`")),
                };
                // Appended in place: the compiler copies the trees of a
                // stream it concatenates into a new one, but not of the
                // stream it appends to.
                cur.flush();
                match &mut cur.stream {
                    Some(stream) => stream.extend(std::iter::once(lexed)),
                    None => cur.stream = Some(lexed),
                }
                i += 1;
                continue;
            }
            _ if source != usize::MAX => input.trees[source].clone(),
            abi::TOKEN_IDENT => {
                // Read in place: at opt-level 0 every helper is a call.
                let (start, len) = (record.text_offset as usize, record.text_len as usize);
                let name = match text.get(start..start + len) {
                    Some(name) => name,
                    None => return Err(OUTSIDE_TEXT.to_string()),
                };
                let bytes = name.as_bytes();
                let ident = if len > 2 && bytes[0] == b'r' && bytes[1] == b'#' {
                    Ident::new_raw(&name[2..], span)
                } else {
                    Ident::new(name, span)
                };
                TokenTree::Ident(ident)
            }
            abi::TOKEN_PUNCT => {
                let byte = record.punct;
                if byte >= 128 || !IS_PUNCT[byte as usize] {
                    return Err(format!("the derive core returned an invalid punct {:?}", byte as char));
                }
                let spacing = if record.detail == abi::SPACING_JOINT {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(byte as char, spacing);
                punct.set_span(span);
                TokenTree::Punct(punct)
            }
            abi::TOKEN_LITERAL => {
                let source = record_text(text, record)?;
                let mut literal = match small_integer(source) {
                    Some(literal) => literal,
                    None => source
                        .parse()
                        .map_err(|_| format!("the derive core returned an invalid literal `{source}`"))?,
                };
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            k => return Err(format!("the derive core returned an unknown token kind {k}")),
        };
        cur.trees.push(tree);
        i += 1;
    }
    while !outer.is_empty() {
        close(&mut cur, &mut outer, input);
    }
    Ok(cur.into_stream())
}

/// The literal of a text `N` or `Nu32` (N a `u32` written without leading
/// zeros), the integers derives write most (tuple field positions, variant
/// indices): made without a call into the compiler, and the same literal
/// that parsing the text gives.
fn small_integer(text: &str) -> Option<Literal> {
    let (digits, suffixed) = match text.strip_suffix("u32") {
        Some(digits) => (digits, true),
        None => (text, false),
    };
    let bytes = digits.as_bytes();
    if bytes.is_empty() || bytes.len() > 9 || (bytes[0] == b'0' && bytes.len() > 1) {
        return None;
    }
    let mut n: u32 = 0;
    for &b in bytes {
        if !b.is_ascii_digit() {
            return None;
        }
        n = n * 10 + u32::from(b - b'0');
    }
    Some(if suffixed {
        Literal::u32_suffixed(n)
    } else {
        Literal::u32_unsuffixed(n)
    })
}

const OUTSIDE_TEXT: &str = "the derive core returned a text outside its buffer";

fn record_text<'a>(text: &'a str, record: &WexelToken) -> Result<&'a str, String> {
    let start = record.text_offset as usize;
    let end = start + record.text_len as usize;
    text.get(start..end).ok_or_else(|| OUTSIDE_TEXT.to_string())
}

/// The result of one call into the core; released on drop.
pub struct Output {
    pub raw: WexelOutput,
}

impl Default for Output {
    fn default() -> Output {
        Output::new()
    }
}

impl Output {
    pub fn new() -> Output {
        Output {
            raw: WexelOutput {
                status: abi::STATUS_OK,
                tokens: std::ptr::null(),
                token_count: 0,
                text: std::ptr::null(),
                text_len: 0,
                message: std::ptr::null(),
                message_len: 0,
                line: 0,
                column: 0,
                storage: std::ptr::null_mut(),
            },
        }
    }

    pub fn status(&self) -> i32 {
        self.raw.status
    }

    pub fn tokens(&self) -> &[WexelToken] {
        if self.raw.token_count == 0 {
            return &[];
        }
        // SAFETY: the core keeps `token_count` records alive until the free.
        unsafe { std::slice::from_raw_parts(self.raw.tokens, self.raw.token_count) }
    }

    pub fn text(&self) -> Result<&str, String> {
        std::str::from_utf8(bytes(self.raw.text, self.raw.text_len))
            .map_err(|_| "the derive core returned text that is not UTF-8".to_string())
    }

    pub fn message(&self) -> String {
        String::from_utf8_lossy(bytes(self.raw.message, self.raw.message_len)).into_owned()
    }

    /// The tokens of a successful call; the abort message otherwise.
    pub fn to_stream(&self, input: &Flattened, reuse_input: bool) -> Result<TokenStream, String> {
        match self.status() {
            abi::STATUS_OK => rebuild(self.tokens(), self.text()?, input, reuse_input),
            _ => Err(self.message()),
        }
    }
}

fn bytes<'a>(ptr: *const c_char, len: usize) -> &'a [u8] {
    if len == 0 {
        return &[];
    }
    // SAFETY: the core keeps `len` bytes alive at `ptr` until the free.
    unsafe { std::slice::from_raw_parts(ptr as *const u8, len) }
}

impl Drop for Output {
    fn drop(&mut self) {
        // SAFETY: `raw` was filled by the core, or is still empty.
        unsafe { abi::wexel_output_free(&mut self.raw) }
    }
}

/// Hands `input` as records to `entry`, which fills the output, and rebuilds
/// the tokens it returns. An abort of the core becomes a panic with its
/// message, which the compiler reports as the macro's error.
pub fn call(input: TokenStream, entry: impl FnOnce(&WexelInput, &mut WexelOutput)) -> TokenStream {
    let flat = flatten(input);
    let mut output = Output::new();
    entry(&flat.input(), &mut output.raw);
    match output.to_stream(&flat, true) {
        Ok(stream) => stream,
        Err(message) => panic!("{message}"),
    }
}

#[cfg(test)]
mod tests {
    /// The characters of the `WEXEL_PUNCT_CHAR('c', ..)` lines of the list.
    fn listed_punct_chars(def: &str) -> String {
        def.lines()
            .filter_map(|line| line.trim().strip_prefix("WEXEL_PUNCT_CHAR('"))
            .map(|rest| {
                let rest = rest.strip_prefix('\\').unwrap_or(rest);
                rest.chars().next().expect("a character after the quote")
            })
            .collect()
    }

    #[test]
    fn punct_chars_are_the_cores_list() {
        let def = include_str!("../../tokens/punct_chars.def");
        let listed = listed_punct_chars(def);
        assert_eq!(listed.len(), 22, "{listed}");
        assert_eq!(super::PUNCT_CHARS, listed);
        for byte in 0..128u8 {
            assert_eq!(
                super::IS_PUNCT[byte as usize],
                listed.contains(byte as char),
                "{:?}",
                byte as char
            );
        }
    }
}
