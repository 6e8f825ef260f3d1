//! Lists every .rs file of the repository for the differential lexer test:
//! writes one `lex_agrees_file!` per file, plus an `include_str!` of it so
//! that the test crate is rebuilt when the file changes.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

/// Directories that hold build output or repository data, not sources.
const SKIPPED: &[&str] = &["target", "build", ".git"];

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let root = manifest_dir.join("../../..").canonicalize().unwrap();
    let mut files = Vec::new();
    let mut dirs = vec![root.clone()];
    while let Some(dir) = dirs.pop() {
        let mut entries: Vec<_> = fs::read_dir(&dir).unwrap().filter_map(Result::ok).collect();
        entries.sort_by_key(|e| e.file_name());
        let mut has_skipped_child = false;
        for entry in entries {
            let path = entry.path();
            let name = entry.file_name();
            let Ok(kind) = entry.file_type() else { continue };
            if kind.is_dir() {
                if SKIPPED.iter().any(|s| name == *s) {
                    has_skipped_child = true;
                } else {
                    dirs.push(path);
                }
            } else if kind.is_file() && path.extension().is_some_and(|e| e == "rs") {
                files.push(path);
            }
        }
        // Cargo watches a directory recursively; one holding build output
        // would make this script rerun on every build.
        if !has_skipped_child {
            println!("cargo:rerun-if-changed={}", dir.display());
        }
    }
    files.sort();

    let mut out = String::new();
    out.push_str("/// Every .rs file of the repository, as found by build.rs.\n");
    out.push_str("pub const REPO_FILES: &[&str] = &[\n");
    for file in &files {
        out.push_str(&format!("    {:?},\n", display(file)));
    }
    out.push_str("];\n");
    for file in &files {
        let path = display(file);
        out.push_str(&format!("wexel_bridge_macros::lex_agrees_file!({path:?});\n"));
        out.push_str(&format!("const _: &str = include_str!({path:?});\n"));
    }
    let out_path = Path::new(&env::var_os("OUT_DIR").unwrap()).join("repo_files.rs");
    fs::write(out_path, out).unwrap();
    println!("cargo:rerun-if-changed=build.rs");
}

fn display(path: &Path) -> String {
    path.to_str().expect("repository paths are UTF-8").to_string()
}
