//! Proc macros that drive the bridge between the compiler and the C++ core,
//! for the bridge's own tests. They use the derive crate's bridge modules
//! unchanged, so what they show holds for the derives.
extern crate proc_macro;

#[path = "../../../../macro/bridge/abi.rs"]
mod abi;
#[path = "../../../../macro/bridge/bridge.rs"]
mod bridge;
mod testing;

use std::ffi::c_char;
use std::panic::{self, AssertUnwindSafe};
use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use abi::WexelToken;

/// Passes its input through the core's token model and returns what comes
/// back, after checking that it is the input itself: same trees, texts,
/// spacing, delimiters and spans.
#[proc_macro]
pub fn passthrough(input: TokenStream) -> TokenStream {
    checked_roundtrip(input)
}

/// The compiler's own round trip, without the core: the input's trees
/// collected into a new stream. The reference for what a proc macro that
/// hands back its input's trees can preserve at best.
#[proc_macro]
pub fn recollect(input: TokenStream) -> TokenStream {
    input.into_iter().collect()
}

/// `passthrough!` for an item: `#[passthrough] struct S;`.
#[proc_macro_attribute]
pub fn passthrough_item(args: TokenStream, item: TokenStream) -> TokenStream {
    if !args.is_empty() {
        return compile_error("passthrough_item takes no arguments", Span::call_site());
    }
    checked_roundtrip(item)
}

/// A string literal rendering the trees that come back from the core, to
/// show which trees the input held: idents and literals as their text, a
/// joint punct glued to what follows, groups as their delimiters and an
/// invisible group as «...».
#[proc_macro]
pub fn shape(input: TokenStream) -> TokenStream {
    TokenTree::Literal(Literal::string(&describe(roundtrip(input)))).into()
}

/// After the round trip (every tree made anew, its span looked up in the
/// span table), emits `compile_error!("marker NAME")` at every
/// identifier whose name begins with `here` (raw ones too), at every literal
/// whose text contains `here`, and at every group whose first token is an
/// identifier beginning with `here_group` (then at the group's own span).
#[proc_macro]
pub fn error_at_markers(input: TokenStream) -> TokenStream {
    let mut errors = TokenStream::new();
    let mut pending = vec![roundtrip_fresh(input).into_iter()];
    while let Some(trees) = pending.last_mut() {
        let Some(tree) = trees.next() else {
            pending.pop();
            continue;
        };
        match tree {
            TokenTree::Group(group) => {
                let mut inner = group.stream().into_iter();
                let first = inner.clone().next();
                match first {
                    Some(TokenTree::Ident(name)) if name.to_string().starts_with("here_group") => {
                        errors.extend(compile_error(&format!("marker {name}"), group.span()));
                        inner.next();
                    }
                    _ => {}
                }
                pending.push(inner);
            }
            TokenTree::Ident(ident) => {
                let name = ident.to_string();
                if name.trim_start_matches("r#").starts_with("here") {
                    errors.extend(compile_error(&format!("marker {name}"), ident.span()));
                }
            }
            TokenTree::Literal(literal) => {
                let text = literal.to_string();
                if text.contains("here") {
                    errors.extend(compile_error(&format!("marker {text}"), literal.span()));
                }
            }
            TokenTree::Punct(_) => {}
        }
    }
    errors
}

/// Appends a record (with its text) of the core's output format.
fn push_record(tokens: &mut Vec<WexelToken>, text: &mut String, record: WexelToken, content: &str) {
    tokens.push(WexelToken {
        text_offset: text.len() as u32,
        text_len: content.len() as u32,
        ..record
    });
    text.push_str(content);
}

/// The span index of each identifier of the input beginning with
/// `located`, with the located flag, and its name.
fn located_markers(flat: &bridge::Flattened) -> Vec<(u32, String)> {
    let mut markers = Vec::new();
    for (i, record) in flat.tokens.iter().enumerate() {
        let name = &flat.text[record.text_offset as usize..(record.text_offset + record.text_len) as usize];
        if record.kind == abi::TOKEN_IDENT && name.starts_with("located") {
            markers.push(((i as u32 + 1) | abi::SPAN_LOCATED, name.to_string()));
        }
    }
    markers
}

/// For every identifier of the input beginning with `located`, a
/// `compile_error!` whose records carry that identifier's span index with
/// the located flag, so that the compiler reports it there.
#[proc_macro]
pub fn located_at_markers(input: TokenStream) -> TokenStream {
    let flat = bridge::flatten(input);
    let (mut tokens, mut text) = (Vec::new(), String::new());
    for (span, name) in located_markers(&flat) {
        let record = WexelToken {
            span,
            ..WexelToken::default()
        };
        push_record(
            &mut tokens,
            &mut text,
            WexelToken {
                kind: abi::TOKEN_IDENT,
                ..record
            },
            "compile_error",
        );
        tokens.push(WexelToken {
            kind: abi::TOKEN_PUNCT,
            punct: b'!',
            ..record
        });
        tokens.push(WexelToken {
            kind: abi::TOKEN_GROUP,
            detail: abi::DELIMITER_PARENTHESIS,
            group_len: 1,
            ..record
        });
        push_record(
            &mut tokens,
            &mut text,
            WexelToken {
                kind: abi::TOKEN_LITERAL,
                ..record
            },
            &format!("\"located {name}\""),
        );
        tokens.push(WexelToken {
            kind: abi::TOKEN_PUNCT,
            punct: b';',
            ..record
        });
    }
    bridge::rebuild(&tokens, &text, &flat, true).unwrap_or_else(|message| panic!("{message}"))
}

/// `located_probe!(located_x)`: `fn located_probe() -> u8 { let value = 1u8;
/// value }`, where `let value` is at the call site and the last `value` is
/// located at the marker: it compiles only if located tokens resolve names
/// at the call site, also when the marker comes from elsewhere.
#[proc_macro]
pub fn located_probe(input: TokenStream) -> TokenStream {
    let flat = bridge::flatten(input);
    let (mut tokens, mut text) = (Vec::new(), String::new());
    let (span, _) = located_markers(&flat)
        .into_iter()
        .next()
        .expect("a `located` identifier");
    let call_site = WexelToken::default();
    push_record(
        &mut tokens,
        &mut text,
        WexelToken {
            kind: abi::TOKEN_TEXT,
            ..call_site
        },
        "fn located_probe() -> u8",
    );
    tokens.push(WexelToken {
        kind: abi::TOKEN_GROUP,
        detail: abi::DELIMITER_BRACE,
        group_len: 2,
        ..call_site
    });
    push_record(
        &mut tokens,
        &mut text,
        WexelToken {
            kind: abi::TOKEN_TEXT,
            ..call_site
        },
        "let value = 1u8;",
    );
    push_record(
        &mut tokens,
        &mut text,
        WexelToken {
            kind: abi::TOKEN_IDENT,
            span,
            ..call_site
        },
        "value",
    );
    bridge::rebuild(&tokens, &text, &flat, true).unwrap_or_else(|message| panic!("{message}"))
}

/// `abort_in_core!(internal "message")`, `abort_in_core!(bad_alloc)` or
/// `abort_in_core!(foreign)`: makes the core fail that way inside a call, the
/// way a derive call fails.
#[proc_macro]
pub fn abort_in_core(input: TokenStream) -> TokenStream {
    let mut trees = input.into_iter();
    let failure = match trees.next() {
        Some(TokenTree::Ident(kind)) => match kind.to_string().as_str() {
            "internal" => testing::TEST_INTERNAL_ABORT,
            "bad_alloc" => testing::TEST_BAD_ALLOC,
            "foreign" => testing::TEST_FOREIGN,
            _ => return compile_error("expected internal, bad_alloc or foreign", kind.span()),
        },
        _ => return compile_error("expected internal, bad_alloc or foreign", Span::call_site()),
    };
    let message = match trees.next() {
        None => String::new(),
        Some(TokenTree::Literal(literal)) => match string_value(&literal) {
            Some(message) => message,
            None => return compile_error("expected a string literal", literal.span()),
        },
        Some(other) => return compile_error("expected a string literal", other.span()),
    };
    bridge::call(TokenStream::new(), |_, output| {
        // SAFETY: `message` and `output` outlive the call.
        unsafe { testing::wexel_test_abort(failure, message.as_ptr() as *const c_char, message.len(), output) };
    })
}

/// For each string literal: the C++ lexer and the compiler's lexer must both
/// accept the text and agree on every tree (kinds, texts, spacing,
/// delimiters). Expands to nothing, or to the first disagreement of each
/// text as a compile error.
#[proc_macro]
pub fn lex_agrees(input: TokenStream) -> TokenStream {
    let mut errors = TokenStream::new();
    for tree in input {
        match tree {
            TokenTree::Punct(p) if p.as_char() == ',' => {}
            TokenTree::Literal(literal) => match string_value(&literal) {
                Some(text) => {
                    if let Err(why) = compare_lexers(&text) {
                        errors.extend(compile_error(&format!("{text:?}: {why}"), literal.span()));
                    }
                }
                None => errors.extend(compile_error("expected a string literal", literal.span())),
            },
            other => errors.extend(compile_error("expected string literals", other.span())),
        }
    }
    errors
}

/// `lex_agrees!` on the contents of the file at the given path.
#[proc_macro]
pub fn lex_agrees_file(input: TokenStream) -> TokenStream {
    let literal = match input.into_iter().next() {
        Some(TokenTree::Literal(literal)) => literal,
        _ => return compile_error("expected the path as a string literal", Span::call_site()),
    };
    let Some(path) = string_value(&literal) else {
        return compile_error("expected the path as a string literal", literal.span());
    };
    match std::fs::read_to_string(&path) {
        Err(e) => compile_error(&format!("cannot read {path}: {e}"), literal.span()),
        Ok(text) => match compare_lexers(&text) {
            Ok(()) => TokenStream::new(),
            Err(why) => compile_error(&format!("{path}: {why}"), literal.span()),
        },
    }
}

/// For a text the compiler's lexer rejects: reports both verdicts as compile
/// errors on the invocation, for a test that compiles this and reads the
/// messages. The C++ verdict is "wexel lexer rejected: ..." or "wexel lexer
/// accepted ..."; the compiler's is its own error, or "compiler lexer
/// rejected: ..." when its `from_str` returns an error.
#[proc_macro]
pub fn lex_rejects(input: TokenStream) -> TokenStream {
    let literal = match input.into_iter().next() {
        Some(TokenTree::Literal(literal)) => literal,
        _ => return compile_error("expected a string literal", Span::call_site()),
    };
    let Some(text) = string_value(&literal) else {
        return compile_error("expected a string literal", literal.span());
    };
    let mut out = match lex_with_core(&text) {
        Ok(_) => compile_error(&format!("wexel lexer accepted {text:?}"), literal.span()),
        Err(e) => compile_error(
            &format!("wexel lexer rejected: {} ({}:{})", e.message, e.line, e.column),
            literal.span(),
        ),
    };
    // A fatal lexer error unwinds out of from_str after it was reported.
    match panic::catch_unwind(AssertUnwindSafe(|| TokenStream::from_str(&text))) {
        Ok(Ok(_)) => {}
        Ok(Err(e)) => out.extend(compile_error(&format!("compiler lexer rejected: {e}"), literal.span())),
        Err(_) => out.extend(compile_error("compiler lexer rejected it fatally", literal.span())),
    }
    out
}

/// The round trip with no input tree reused.
fn roundtrip_fresh(input: TokenStream) -> TokenStream {
    let flat = bridge::flatten(input);
    let mut output = bridge::Output::new();
    // SAFETY: `flat` and `output` outlive the call.
    unsafe { testing::wexel_test_roundtrip(&flat.input(), &mut output.raw) };
    output
        .to_stream(&flat, false)
        .unwrap_or_else(|message| panic!("{message}"))
}

fn roundtrip(input: TokenStream) -> TokenStream {
    bridge::call(input, |input, output| {
        // SAFETY: both point at live values for the length of the call.
        unsafe { testing::wexel_test_roundtrip(input, output) };
    })
}

/// The round trip, with its output rebuilt both ways (unchanged input trees
/// reused, and every tree made anew); both must equal the input. Returns
/// the first, which is what the derives return.
fn checked_roundtrip(input: TokenStream) -> TokenStream {
    let flat = bridge::flatten(input.clone());
    let mut output = bridge::Output::new();
    // SAFETY: `flat` and `output` outlive the call.
    unsafe { testing::wexel_test_roundtrip(&flat.input(), &mut output.raw) };
    let mut result = TokenStream::new();
    for reuse_input in [false, true] {
        let rebuilt = match output.to_stream(&flat, reuse_input) {
            Ok(stream) => stream,
            Err(message) => panic!("{message}"),
        };
        if let Some((span, why)) = first_difference(input.clone(), rebuilt.clone()) {
            let how = if reuse_input {
                "reusing input trees"
            } else {
                "making every tree anew"
            };
            return compile_error(
                &format!("the round trip through the core, {how}, changed the input: {why}"),
                span,
            );
        }
        result = rebuilt;
    }
    result
}

/// The first tree (in pre-order) where the streams differ in kind, text,
/// spacing, delimiter or span, with what differs.
fn first_difference(a: TokenStream, b: TokenStream) -> Option<(Span, String)> {
    let mut pending = vec![(a.into_iter(), b.into_iter())];
    while let Some((xs, ys)) = pending.last_mut() {
        match (xs.next(), ys.next()) {
            (None, None) => {
                pending.pop();
            }
            (Some(x), None) => return Some((x.span(), format!("`{x}` was dropped"))),
            (None, Some(y)) => return Some((y.span(), format!("`{y}` was added"))),
            (Some(x), Some(y)) => {
                let same = match (&x, &y) {
                    (TokenTree::Group(g), TokenTree::Group(h)) => g.delimiter() == h.delimiter(),
                    (TokenTree::Ident(i), TokenTree::Ident(j)) => i.to_string() == j.to_string(),
                    (TokenTree::Punct(p), TokenTree::Punct(q)) => {
                        p.as_char() == q.as_char() && p.spacing() == q.spacing()
                    }
                    (TokenTree::Literal(l), TokenTree::Literal(m)) => l.to_string() == m.to_string(),
                    _ => false,
                };
                if !same {
                    return Some((x.span(), format!("{x:?} came back as {y:?}")));
                }
                let (sx, sy) = (format!("{:?}", x.span()), format!("{:?}", y.span()));
                if sx != sy {
                    return Some((x.span(), format!("the span of `{x}` came back as {sy} instead of {sx}")));
                }
                if let (TokenTree::Group(g), TokenTree::Group(h)) = (x, y) {
                    pending.push((g.stream().into_iter(), h.stream().into_iter()));
                }
            }
        }
    }
    None
}

fn describe(stream: TokenStream) -> String {
    fn delimiters(d: Delimiter) -> (&'static str, &'static str) {
        match d {
            Delimiter::Parenthesis => ("(", ")"),
            Delimiter::Brace => ("{", "}"),
            Delimiter::Bracket => ("[", "]"),
            Delimiter::None => ("«", "»"),
        }
    }
    let mut out = String::new();
    let mut glued = true; // no space before the next token
    let mut pending: Vec<(proc_macro::token_stream::IntoIter, &'static str)> = vec![(stream.into_iter(), "")];
    while let Some((trees, close)) = pending.last_mut() {
        let Some(tree) = trees.next() else {
            out.push_str(close);
            glued = false;
            pending.pop();
            continue;
        };
        if !glued {
            out.push(' ');
        }
        glued = false;
        match tree {
            TokenTree::Group(g) => {
                let (open, close) = delimiters(g.delimiter());
                out.push_str(open);
                glued = true;
                pending.push((g.stream().into_iter(), close));
            }
            TokenTree::Punct(p) => {
                out.push(p.as_char());
                glued = p.spacing() == Spacing::Joint;
            }
            other => out.push_str(&other.to_string()),
        }
    }
    out
}

struct CoreLexError {
    message: String,
    line: u32,
    column: u32,
}

/// The C++ lexer's records for `text` and their text buffer.
fn lex_with_core(text: &str) -> Result<(Vec<WexelToken>, String), CoreLexError> {
    let mut output = bridge::Output::new();
    // SAFETY: `text` and `output` outlive the call.
    unsafe { testing::wexel_test_lex(text.as_ptr() as *const c_char, text.len(), &mut output.raw) };
    match output.status() {
        abi::STATUS_OK => {
            let buffer = output
                .text()
                .map_err(|m| CoreLexError {
                    message: m,
                    line: 0,
                    column: 0,
                })?
                .to_string();
            Ok((output.tokens().to_vec(), buffer))
        }
        testing::STATUS_LEX_ERROR => Err(CoreLexError {
            message: output.message(),
            line: output.raw.line,
            column: output.raw.column,
        }),
        _ => Err(CoreLexError {
            message: format!("the core aborted: {}", output.message()),
            line: 0,
            column: 0,
        }),
    }
}

/// Lexes `text` with both lexers and compares the records they make.
fn compare_lexers(text: &str) -> Result<(), String> {
    let ours = lex_with_core(text).map_err(|e| {
        format!(
            "the C++ lexer rejects it ({}; line {}, column {}) but the compiler accepts it",
            e.message, e.line, e.column
        )
    });
    let theirs = TokenStream::from_str(text).map_err(|e| format!("the compiler rejects it: {e}"))?;
    let (ours, our_text) = ours?;
    let theirs = bridge::flatten(theirs);
    let n = ours.len().max(theirs.tokens.len());
    for i in 0..n {
        let a = ours.get(i).map(|r| record_text(r, &our_text));
        let b = theirs.tokens.get(i).map(|r| record_text(r, &theirs.text));
        if a != b {
            let context: Vec<String> = theirs.tokens[i.saturating_sub(6)..i.min(theirs.tokens.len())]
                .iter()
                .map(|r| record_text(r, &theirs.text))
                .collect();
            return Err(format!(
                "the lexers disagree at token {i}, after [{}]: C++ has {}, the compiler has {}",
                context.join(", "),
                a.unwrap_or_else(|| "nothing".into()),
                b.unwrap_or_else(|| "nothing".into())
            ));
        }
    }
    Ok(())
}

/// A record as text, for comparing and for messages (spans left out: the
/// C++ side of the comparison has no source spans).
fn record_text(r: &WexelToken, text: &str) -> String {
    let t = text
        .get(r.text_offset as usize..(r.text_offset + r.text_len) as usize)
        .unwrap_or("<bad text>");
    match r.kind {
        abi::TOKEN_GROUP => {
            let d = ["Parenthesis", "Brace", "Bracket", "None"]
                .get(r.detail as usize)
                .copied()
                .unwrap_or("?");
            format!("Group({d}, {} inside)", r.group_len)
        }
        abi::TOKEN_IDENT => format!("Ident({t})"),
        abi::TOKEN_PUNCT => {
            let spacing = if r.detail == abi::SPACING_JOINT {
                "Joint"
            } else {
                "Alone"
            };
            format!("Punct({:?}, {spacing})", r.punct as char)
        }
        abi::TOKEN_LITERAL => format!("Literal({t})"),
        k => format!("Kind{k}"),
    }
}

/// The value of a plain or raw string literal without suffix.
fn string_value(literal: &Literal) -> Option<String> {
    let source = literal.to_string();
    if let Some(rest) = source.strip_prefix('r') {
        let hashes = rest.len() - rest.trim_start_matches('#').len();
        let closing = format!("\"{}", "#".repeat(hashes));
        return rest[hashes..]
            .strip_prefix('"')?
            .strip_suffix(closing.as_str())
            .map(String::from);
    }
    unescape(source.strip_prefix('"')?.strip_suffix('"')?)
}

fn unescape(body: &str) -> Option<String> {
    let mut out = String::with_capacity(body.len());
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        if c != '\\' {
            out.push(c);
            continue;
        }
        match chars.next()? {
            'n' => out.push('\n'),
            'r' => out.push('\r'),
            't' => out.push('\t'),
            '0' => out.push('\0'),
            '\\' => out.push('\\'),
            '\'' => out.push('\''),
            '"' => out.push('"'),
            'x' => {
                let hex: String = [chars.next()?, chars.next()?].iter().collect();
                out.push(char::from(u8::from_str_radix(&hex, 16).ok()?));
            }
            'u' => {
                if chars.next()? != '{' {
                    return None;
                }
                let mut hex = String::new();
                loop {
                    match chars.next()? {
                        '}' => break,
                        '_' => {}
                        h => hex.push(h),
                    }
                }
                out.push(char::from_u32(u32::from_str_radix(&hex, 16).ok()?)?);
            }
            '\n' => {
                while chars.peek().is_some_and(|c| c.is_whitespace()) {
                    chars.next();
                }
            }
            _ => return None,
        }
    }
    Some(out)
}

/// `compile_error!("message")` with every token at `span`.
fn compile_error(message: &str, span: Span) -> TokenStream {
    let mut literal = Literal::string(message);
    literal.set_span(span);
    let mut group = Group::new(Delimiter::Brace, TokenTree::Literal(literal).into());
    group.set_span(span);
    let mut bang = Punct::new('!', Spacing::Alone);
    bang.set_span(span);
    [
        TokenTree::Ident(Ident::new("compile_error", span)),
        TokenTree::Punct(bang),
        TokenTree::Group(group),
    ]
    .into_iter()
    .collect()
}
