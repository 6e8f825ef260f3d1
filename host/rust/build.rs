//! Builds the C++ core into a static archive and links it, together with the
//! C++ runtime library, into the proc-macro crate.
//!
//! The sources are those listed in core-sources.txt (the list CMake uses
//! too), compiled with $CXX (else `c++`) at -O2 whatever cargo's profile, in
//! parallel up to cargo's job count. Nothing but the system compiler and
//! `ar` is needed. An object is recompiled only when its source, a header it
//! includes or the compile command changed.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use std::time::SystemTime;

const SOURCE_LIST: &str = "core-sources.txt";
const ARCHIVE: &str = "wexel_core";

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let root = find_root(&manifest_dir);
    let list = root.join(SOURCE_LIST);
    println!("cargo:rerun-if-changed={}", list.display());
    for var in ["CXX", "CXXFLAGS", "AR"] {
        println!("cargo:rerun-if-env-changed={var}");
        println!("cargo:rerun-if-env-changed={var}_{}", target_suffix());
    }

    let sources = read_source_list(&root, &list);
    let mut dirs: Vec<PathBuf> = sources.iter().filter_map(|s| s.parent().map(Path::to_path_buf)).collect();
    dirs.sort();
    dirs.dedup();
    for dir in &dirs {
        // Cargo scans a directory recursively: this covers the headers too.
        println!("cargo:rerun-if-changed={}", dir.display());
    }

    let compiler = Compiler::detect(&root);
    let objects = compile_all(&compiler, &root, &sources, &out_dir.join("obj"));
    archive(&objects, &out_dir);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={ARCHIVE}");
    compiler.link_runtime();
    if env::var("CARGO_CFG_TARGET_OS").is_ok_and(|os| os == "linux") {
        // A symbol missing from the core must fail the link here, not the
        // compiler's loading of the proc macro later.
        println!("cargo:rustc-link-arg=-Wl,-z,defs");
    }
}

/// The nearest directory at or above `start` that holds the source list, so
/// that crates below the repository root can share this build script.
fn find_root(start: &Path) -> PathBuf {
    let mut dir = start;
    loop {
        if dir.join(SOURCE_LIST).is_file() {
            return dir.to_path_buf();
        }
        match dir.parent() {
            Some(parent) => dir = parent,
            None => fail(&format!("no {SOURCE_LIST} at or above {}", start.display())),
        }
    }
}

fn read_source_list(root: &Path, list: &Path) -> Vec<PathBuf> {
    let text = fs::read_to_string(list).unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", list.display())));
    let sources: Vec<PathBuf> = text
        .lines()
        .map(str::trim)
        .filter(|line| !line.is_empty() && !line.starts_with('#'))
        .map(|line| root.join(line))
        .collect();
    if sources.is_empty() {
        fail(&format!("{} lists no sources", list.display()));
    }
    sources
}

fn target_suffix() -> String {
    env::var("TARGET").unwrap_or_default().replace('-', "_")
}

/// `NAME_<target>` if set, else `NAME`.
fn target_env(name: &str) -> Option<String> {
    env::var(format!("{name}_{}", target_suffix())).ok().or_else(|| env::var(name).ok()).filter(|v| !v.trim().is_empty())
}

struct Compiler {
    /// The compiler command and any arguments given with it in $CXX.
    command: Vec<String>,
    /// Every flag of a compilation, before the source and output paths.
    flags: Vec<String>,
    /// Whether the C++ runtime is libc++ rather than libstdc++.
    libcxx: bool,
}

impl Compiler {
    fn detect(root: &Path) -> Compiler {
        let command: Vec<String> = target_env("CXX")
            .map(|v| v.split_whitespace().map(String::from).collect())
            .unwrap_or_else(|| vec!["c++".to_string()]);
        let user_flags: Vec<String> =
            target_env("CXXFLAGS").map(|v| v.split_whitespace().map(String::from).collect()).unwrap_or_default();
        let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
        let apple = matches!(target_os.as_str(), "macos" | "ios" | "tvos" | "watchos" | "visionos");
        let elf = !apple && target_os != "windows";

        let mut flags: Vec<String> = ["-std=c++20", "-O2", "-fvisibility=hidden", "-ffunction-sections", "-fdata-sections"]
            .iter()
            .map(|s| s.to_string())
            .collect();
        if target_os != "windows" {
            flags.push("-fPIC".into());
        }
        if elf {
            flags.push("-fno-plt".into());
        }
        flags.push(format!("-I{}", root.display()));
        // The user's flags come last so that they can override ours.
        flags.extend(user_flags);

        let libcxx = apple
            || matches!(target_os.as_str(), "freebsd" | "openbsd")
            || command.iter().chain(flags.iter()).any(|f| f == "-stdlib=libc++");
        Compiler { command, flags, libcxx }
    }

    fn base(&self) -> Command {
        let mut cmd = Command::new(&self.command[0]);
        cmd.args(&self.command[1..]).args(&self.flags);
        cmd
    }

    /// Links the C++ runtime statically when the compiler can point at its
    /// static archive, else dynamically.
    fn link_runtime(&self) {
        let names: &[&str] = if self.libcxx { &["c++", "c++abi"] } else { &["stdc++"] };
        let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
        if target_os == "macos" || target_os == "ios" {
            // Apple ships libc++ only as a shared library.
            println!("cargo:rustc-link-lib=dylib=c++");
            return;
        }
        for (i, name) in names.iter().enumerate() {
            match self.static_library(name) {
                Some(dir) => {
                    println!("cargo:rustc-link-search=native={}", dir.display());
                    println!("cargo:rustc-link-lib=static={name}");
                }
                // libc++abi may be folded into libc++; only libc++ itself is required.
                None if i > 0 => {}
                None => {
                    println!("cargo:warning=no static lib{name}.a found; linking the shared C++ runtime instead");
                    println!("cargo:rustc-link-lib=dylib={name}");
                }
            }
        }
    }

    /// The directory of `lib<name>.a` as the compiler resolves it.
    fn static_library(&self, name: &str) -> Option<PathBuf> {
        let out = self.base().arg(format!("-print-file-name=lib{name}.a")).output().ok()?;
        let path = PathBuf::from(String::from_utf8(out.stdout).ok()?.trim());
        // An unknown file is echoed back without a directory.
        if !out.status.success() || !path.is_absolute() || !path.is_file() {
            return None;
        }
        let path = path.canonicalize().unwrap_or(path);
        path.parent().map(Path::to_path_buf)
    }
}

/// Compiles every source into `obj_dir`, largest first so that the longest
/// compilations start early, with at most cargo's job count running at once.
fn compile_all(compiler: &Compiler, root: &Path, sources: &[PathBuf], obj_dir: &Path) -> Vec<PathBuf> {
    fs::create_dir_all(obj_dir).unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", obj_dir.display())));
    let objects: Vec<PathBuf> = sources.iter().map(|s| obj_dir.join(object_name(root, s))).collect();

    // A changed command invalidates every object.
    let stamp = obj_dir.join("command.txt");
    let command_text = format!("{:?} {:?}", compiler.command, compiler.flags);
    let same_command = fs::read_to_string(&stamp).map(|old| old == command_text).unwrap_or(false);
    if !same_command {
        let _ = fs::remove_file(&stamp);
    }

    let mut order: Vec<usize> = (0..sources.len())
        .filter(|&i| !same_command || !up_to_date(&sources[i], &objects[i]))
        .collect();
    order.sort_by_key(|&i| std::cmp::Reverse(fs::metadata(&sources[i]).map(|m| m.len()).unwrap_or(0)));

    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .clamp(1, order.len().max(1));
    let next = AtomicUsize::new(0);
    let results: Mutex<Vec<(usize, std::io::Result<Output>)>> = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let k = next.fetch_add(1, Ordering::Relaxed);
                let Some(&i) = order.get(k) else { break };
                let result = compiler
                    .base()
                    .arg("-MMD")
                    .arg("-MF")
                    .arg(objects[i].with_extension("d"))
                    .arg("-c")
                    .arg(&sources[i])
                    .arg("-o")
                    .arg(&objects[i])
                    .output();
                results.lock().unwrap().push((i, result));
            });
        }
    });

    let mut results = results.into_inner().unwrap();
    results.sort_by_key(|(i, _)| *i);
    let mut failed = 0;
    for (i, result) in &results {
        match result {
            Ok(out) if out.status.success() => {}
            Ok(out) => {
                failed += 1;
                let _ = fs::remove_file(&objects[*i]);
                println!("cargo:warning=failed to compile {}", sources[*i].display());
                for line in String::from_utf8_lossy(&out.stderr).lines() {
                    println!("cargo:warning={line}");
                }
            }
            Err(e) => {
                failed += 1;
                println!("cargo:warning=cannot run {:?} on {}: {e}", compiler.command[0], sources[*i].display());
            }
        }
    }
    if failed > 0 {
        fail(&format!("{failed} of {} C++ sources failed to compile", sources.len()));
    }
    fs::write(&stamp, command_text).unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", stamp.display())));
    objects
}

/// host/token.cpp -> host_token.o: unique within the source list.
fn object_name(root: &Path, source: &Path) -> String {
    let relative = source.strip_prefix(root).unwrap_or(source);
    let mut name: String = relative
        .with_extension("")
        .to_string_lossy()
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    name.push_str(".o");
    name
}

/// True when the object is newer than every file its dependency list names
/// (the source and the headers it included when last compiled).
fn up_to_date(source: &Path, object: &Path) -> bool {
    let Some(built) = modified(object) else { return false };
    let Ok(deps) = fs::read_to_string(object.with_extension("d")) else { return false };
    let mut inputs = vec![source.to_path_buf()];
    inputs.extend(parse_depfile(&deps));
    inputs.iter().all(|input| modified(input).is_some_and(|m| m <= built))
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

/// The prerequisites of a make-style dependency file as written by -MMD:
/// `target: dep dep \` lines, spaces in names escaped with a backslash.
fn parse_depfile(text: &str) -> Vec<PathBuf> {
    let body = match text.find(": ") {
        Some(colon) => &text[colon + 2..],
        None => return Vec::new(),
    };
    let mut deps = Vec::new();
    let mut current = String::new();
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        match c {
            '\\' => match chars.peek() {
                Some(' ') => {
                    current.push(' ');
                    chars.next();
                }
                Some('\n') => {
                    chars.next();
                }
                Some('\r') => {
                    chars.next();
                    if chars.peek() == Some(&'\n') {
                        chars.next();
                    }
                }
                _ => current.push('\\'),
            },
            c if c.is_whitespace() => {
                if !current.is_empty() {
                    deps.push(PathBuf::from(std::mem::take(&mut current)));
                }
            }
            c => current.push(c),
        }
    }
    if !current.is_empty() {
        deps.push(PathBuf::from(current));
    }
    deps
}

/// Writes the objects into lib<ARCHIVE>.a, replacing any earlier archive so
/// that objects of sources no longer listed do not linger.
fn archive(objects: &[PathBuf], out_dir: &Path) {
    let path = out_dir.join(format!("lib{ARCHIVE}.a"));
    let _ = fs::remove_file(&path);
    let ar: OsString = target_env("AR").map(OsString::from).unwrap_or_else(|| "ar".into());
    let out = Command::new(&ar)
        .arg("crs")
        .arg(&path)
        .args(objects)
        .output()
        .unwrap_or_else(|e| fail(&format!("cannot run {ar:?}: {e}")));
    if !out.status.success() {
        for line in String::from_utf8_lossy(&out.stderr).lines() {
            println!("cargo:warning={line}");
        }
        fail(&format!("{ar:?} failed to write {}", path.display()));
    }
}

fn fail(message: &str) -> ! {
    println!("cargo:warning={message}");
    eprintln!("error: {message}");
    process::exit(1);
}
