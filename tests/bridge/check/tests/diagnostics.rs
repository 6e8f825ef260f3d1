//! Builds tests/bridge/fixture, which is meant to fail, and checks what the
//! compiler says: errors placed at input tokens that went through the core
//! point at those tokens; failures inside the core become errors of the
//! macro call carrying their message, with no crash; and texts that the
//! compiler's lexer rejects are rejected by the C++ lexer too.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::OnceLock;

#[derive(Debug)]
struct Diagnostic {
    message: String,
    line: usize,
    column: usize,
    /// `= help:` and `= note:` lines.
    notes: Vec<String>,
}

struct Build {
    source: String,
    diagnostics: Vec<Diagnostic>,
    stderr: String,
}

fn fixture_dir() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR")).join("../fixture")
}

/// Builds the fixture once for all tests of this file.
fn build() -> &'static Build {
    static BUILD: OnceLock<Build> = OnceLock::new();
    BUILD.get_or_init(|| {
        let dir = fixture_dir();
        let target = std::env::var_os("CARGO_TARGET_DIR")
            .map(PathBuf::from)
            .unwrap_or_else(|| Path::new(env!("CARGO_MANIFEST_DIR")).join("../../../target"))
            .join("bridge-fixture");
        let output = Command::new(option_env!("CARGO").unwrap_or("cargo"))
            .args(["build", "--offline", "--color", "never", "--manifest-path"])
            .arg(dir.join("Cargo.toml"))
            .env("CARGO_TARGET_DIR", target)
            .env("CARGO_TERM_COLOR", "never")
            .output()
            .expect("cannot run cargo");
        let stderr = String::from_utf8_lossy(&output.stderr).into_owned();
        assert!(
            !output.status.success(),
            "the fixture compiled, but it is meant to fail:\n{stderr}"
        );
        // A crash of the compiler (a signal, an uncaught C++ exception, an
        // internal compiler error) is never an acceptable outcome.
        for sign in [
            "signal:",
            "SIGABRT",
            "SIGSEGV",
            "terminate called",
            "internal compiler error",
            "panicked at",
        ] {
            assert!(!stderr.contains(sign), "the compiler crashed ({sign}):\n{stderr}");
        }
        let source = std::fs::read_to_string(dir.join("src/lib.rs")).unwrap();
        Build {
            source,
            diagnostics: parse_diagnostics(&stderr),
            stderr,
        }
    })
}

/// Reads the compiler's human-readable errors: `error: MESSAGE` (or
/// `error[E0000]: MESSAGE`), then ` --> src/lib.rs:LINE:COLUMN`, then the
/// snippet and `= help: ...` lines.
fn parse_diagnostics(stderr: &str) -> Vec<Diagnostic> {
    let mut out: Vec<Diagnostic> = Vec::new();
    let mut pending: Option<String> = None;
    for line in stderr.lines() {
        if let Some(rest) = line.strip_prefix("error") {
            if let Some(colon) = rest.find(": ") {
                let code = &rest[..colon];
                if code.is_empty() || (code.starts_with('[') && code.ends_with(']')) {
                    pending = Some(rest[colon + 2..].to_string());
                    continue;
                }
            }
        }
        let trimmed = line.trim_start();
        if let Some(location) = trimmed.strip_prefix("--> ") {
            if let Some(message) = pending.take() {
                let mut parts = location.rsplitn(3, ':');
                let column = parts.next().and_then(|c| c.parse().ok());
                let line_no = parts.next().and_then(|l| l.parse().ok());
                if let (Some(column), Some(line_no), Some("src/lib.rs")) = (column, line_no, parts.next()) {
                    out.push(Diagnostic {
                        message,
                        line: line_no,
                        column,
                        notes: Vec::new(),
                    });
                }
            }
        } else if let Some(note) = trimmed.strip_prefix("= ") {
            if let Some(last) = out.last_mut() {
                last.notes.push(note.to_string());
            }
        }
    }
    out
}

/// 1-based line and column (in characters) of the only occurrence of
/// `needle` in `source`.
fn position_of(source: &str, needle: &str) -> (usize, usize) {
    let mut found = source.match_indices(needle);
    let (offset, _) = found.next().unwrap_or_else(|| panic!("{needle} not in the fixture"));
    assert!(found.next().is_none(), "{needle} occurs more than once in the fixture");
    position_at(source, offset)
}

fn position_at(source: &str, offset: usize) -> (usize, usize) {
    let before = &source[..offset];
    let line = before.matches('\n').count() + 1;
    let line_start = before.rfind('\n').map_or(0, |i| i + 1);
    (line, before[line_start..].chars().count() + 1)
}

fn report(build: &Build) -> String {
    format!("{:#?}\n--- compiler output ---\n{}", build.diagnostics, build.stderr)
}

#[test]
fn errors_point_at_the_tokens_they_were_placed_at() {
    let build = build();
    // Each marker token of the fixture, and where its span starts: at the
    // token itself; a lifetime's at its apostrophe; a group's at its opening
    // delimiter.
    let markers = [
        ("here_lifetime", -1),
        ("here_lt", -1),
        ("r#here_raw", 0),
        ("here_plain", 0),
        ("\"here_literal\"", 0),
        ("here_in_expr", 0),
        ("here_ident_arg", 0),
        ("here_group_bracket", -1),
        ("here_group_brace", -2),
    ];
    for (marker, shift) in markers {
        let (line, column) = position_of(&build.source, marker);
        let column = (column as isize + shift) as usize;
        let message = format!("marker {marker}");
        let found: Vec<&Diagnostic> = build.diagnostics.iter().filter(|d| d.message == message).collect();
        assert_eq!(found.len(), 1, "one error `{message}` expected\n{}", report(build));
        assert_eq!(
            (found[0].line, found[0].column),
            (line, column),
            "`{message}` misplaced\n{}",
            report(build)
        );
    }
}

#[test]
fn located_tokens_are_reported_at_their_token() {
    let build = build();
    for marker in ["located_from_caller", "located_in_macro"] {
        let (line, column) = position_of(&build.source, marker);
        let message = format!("located {marker}");
        let found: Vec<&Diagnostic> = build.diagnostics.iter().filter(|d| d.message == message).collect();
        assert_eq!(found.len(), 1, "one error `{message}` expected\n{}", report(build));
        assert_eq!(
            (found[0].line, found[0].column),
            (line, column),
            "`{message}` misplaced\n{}",
            report(build)
        );
    }
}

#[test]
fn core_failures_become_errors_of_the_call_with_their_message() {
    let build = build();
    let cases = [
        ("abort_in_core!(internal", "the core gave up: \"quoted\""),
        ("abort_in_core!(bad_alloc)", "the derive core ran out of memory"),
        (
            "abort_in_core!(foreign)",
            "the derive core failed with an unknown exception",
        ),
    ];
    for (call, message) in cases {
        let (line, column) = position_of(&build.source, call);
        let found = build.diagnostics.iter().find(|d| d.line == line);
        let found = found.unwrap_or_else(|| panic!("no error for {call}\n{}", report(build)));
        assert_eq!(found.message, "proc macro panicked", "{}", report(build));
        assert_eq!(found.column, column);
        assert_eq!(found.notes, [format!("help: message: {message}")], "{}", report(build));
    }
}

#[test]
fn texts_the_compiler_rejects_are_rejected_by_the_cpp_lexer() {
    let build = build();
    let mut cases = 0;
    let mut offset = 0;
    for text_line in build.source.split_inclusive('\n') {
        if text_line.starts_with("lex_rejects!(") {
            cases += 1;
            let (line, _) = position_at(&build.source, offset);
            let here: Vec<&Diagnostic> = build.diagnostics.iter().filter(|d| d.line == line).collect();
            let ours: Vec<&&Diagnostic> = here.iter().filter(|d| d.message.starts_with("wexel lexer ")).collect();
            assert!(
                ours.len() == 1 && ours[0].message.starts_with("wexel lexer rejected: "),
                "the C++ lexer does not reject {}{}",
                text_line.trim(),
                report(build)
            );
            assert!(
                here.len() > ours.len(),
                "the compiler does not reject {}: the case belongs to the accepted ones\n{}",
                text_line.trim(),
                report(build)
            );
        }
        offset += text_line.len();
    }
    assert!(cases > 0, "no lex_rejects! cases found in the fixture");
}
