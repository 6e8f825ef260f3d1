//! Builds the C++ core into a static archive and links it, together with the
//! C++ runtime library, into the proc-macro crate.
//!
//! Every cold build of a crate that uses the derives pays for this script
//! twice: rustc compiles it, then it compiles the core. So it is short plain
//! code, and the core is compiled as the few unity translation units that
//! core-sources.txt lists (the standard headers are parsed once per unit, not
//! once per source). A debug build, as cargo builds proc macros by default,
//! compiles every unit at -Og: the derive's time per call goes mostly to the
//! compiler's side of the bridge, and -O1 took half as long again to compile
//! for a gain within noise. A release build optimises the `hot` unit (the
//! lexer and the token model, which run on every token) more than the `cold`
//! one, and moves the `settings` group from the one to the other so that
//! the two still finish together. With more jobs than units, the units are
//! cut at the `# part` lines of the list, which mark pieces of about equal
//! compile time: in a debug build the parts are dealt out afresh into a
//! unit per job. The user's CXXFLAGS come after the level, so that they can
//! override it.
//!
//! The script's own compile comes first, with nothing beside it, and rustc
//! spends it mostly on the generic std code that the script instantiates
//! (unoptimised, every instance is one more function for LLVM). So the script
//! uses few std types, plain loops and `match` instead of closures and
//! iterator adapters, its own small `trim` and word split instead of the
//! pattern machinery, and appends text instead of `format!`; its cargo lines
//! are printed all at once.
//!
//! The proc macro runs in the compiler, so the core is built for the host:
//! each tool is read as the `cc` crate reads it for the host, from
//! `CXX_<host>` (hyphens or underscores), `HOST_CXX`, then `CXX`; likewise
//! CXXFLAGS and AR. Nothing else is needed. A compiler that is missing,
//! broken or older than C++20 fails the build with one line saying so and
//! what to install, found by a tiny C++20 file compiled once a unit of the
//! core has failed.
//!
//! Three families of compilers, told apart by the compiler's name and the
//! host: GNU-like (g++, clang++; `c++` and `ar` by default), MSVC (`cl.exe`
//! or `clang-cl`, the default for an MSVC host, with `lib.exe` or `llvm-lib`;
//! found on PATH, as in a Developer Command Prompt, or named by CXX and AR),
//! and Apple's clang (`c++`, with libc++). The C++ runtime is the one that
//! the Rust side already loads: libstdc++ linked statically where the
//! compiler has its archive (Linux, mingw-w64), the system's libc++ on
//! Apple's systems, and on MSVC the C++ library that goes with the C runtime
//! Rust links (/MD, or /MT with the `crt-static` target feature), which the
//! objects name themselves.

// Plain indexed loops and matches, as said above, over their iterator and
// combinator forms.
#![allow(clippy::needless_range_loop, clippy::manual_unwrap_or_default)]

use std::env;
use std::fs;
use std::path::Path;
use std::process::{Child, Command, Output, Stdio};

const SOURCE_LIST: &str = "core-sources.txt";
/// In a test crate that shares this script: more sources (relative to the
/// root) for its core, the test entry points the shipped core leaves out.
const TEST_LIST: &str = "test-sources.txt";
/// More units parse the headers more often; past this, more cores gain little.
const MAX_UNITS: usize = 4;
/// Compiles only with a C++20 compiler and library.
const PROBE: &str =
    "#include <version>\n#if __cplusplus < 202002L || !defined(__cpp_lib_concepts)\n#error C++20\n#endif\n\
#include <concepts>\ntemplate <std::integral T> constexpr auto probe(T a, T b) { return a <=> b; }\n";
const NEEDS_CXX20: &str = "the wexel derive core needs a C++20 compiler; set CXX";
const INSTALL_GNU: &str = " or install g++ 10, clang 10 or later";
const INSTALL_MSVC: &str =
    " or build from a Developer Command Prompt of Visual Studio 2019 16.11 or later (Desktop development with C++)";
const INSTALL_APPLE: &str = " or install the Xcode Command Line Tools 14.3 or later (xcode-select --install)";
const INSTALL_MINGW: &str = " or install a mingw-w64 g++ 10 or later (MSYS2: pacman -S mingw-w64-x86_64-gcc)";

/// A part of the list: where it starts among the sources, the level of
/// the unit it belongs to, and whether it starts that unit.
struct Part {
    start: usize,
    level: &'static str,
    opens: bool,
}

/// The compiler and the arguments every run of it starts with.
struct Compiler {
    cxx: String,
    args: Vec<String>,
    // Where the user's CXXFLAGS start in `args`: a unit's level goes before.
    user_from: usize,
    // `cl.exe` or `clang-cl`: MSVC's flags instead of the GNU ones.
    msvc: bool,
    // The line a missing or too old compiler fails with.
    needs: String,
}

fn main() {
    let manifest_dir = env::var_os("CARGO_MANIFEST_DIR").unwrap();
    let out_dir = Path::new(&env::var_os("OUT_DIR").unwrap()).to_path_buf();
    let mut root = Path::new(&manifest_dir);
    // The nearest directory holding the list: crates below the repository
    // root share this script.
    while !root.join(SOURCE_LIST).is_file() {
        root = match root.parent() {
            Some(parent) => parent,
            None => fail(&cat(&[
                "no ",
                SOURCE_LIST,
                " above ",
                &Path::new(&manifest_dir).to_string_lossy(),
            ])),
        };
    }
    // Printed only once the build worked: a failed build script reruns
    // anyway, and cargo shows all of its output on failure.
    let mut rerun = String::new();
    let host = var("HOST");
    for tool in &["CXX", "CXXFLAGS", "AR"] {
        for name in &host_names(tool, &host) {
            emit(&mut rerun, "cargo:rerun-if-env-changed=", name);
        }
    }
    let os = var("CARGO_CFG_TARGET_OS");
    let msvc_host = var("CARGO_CFG_TARGET_ENV") == "msvc";
    let apple = matches!(os.as_str(), "macos" | "ios" | "tvos" | "watchos" | "visionos");
    let release = var("PROFILE") == "release";

    // $CXX may carry arguments of its own; every flag of ours follows them.
    let mut compiler = Compiler {
        cxx: String::new(),
        args: Vec::new(),
        user_from: 0,
        msvc: false,
        needs: String::from(NEEDS_CXX20),
    };
    let mut cxx_words = host_env("CXX", &host);
    if cxx_words.is_empty() {
        cxx_words.push_str(if msvc_host { "cl.exe" } else { "c++" });
    }
    push_words(&mut compiler.args, &cxx_words);
    compiler.cxx = compiler.args.remove(0);
    let driver = tool_name(&compiler.cxx);
    compiler.msvc = driver == "cl" || driver.ends_with("clang-cl");
    compiler.needs.push_str(if msvc_host {
        INSTALL_MSVC
    } else if apple {
        INSTALL_APPLE
    } else if os == "windows" {
        INSTALL_MINGW
    } else {
        INSTALL_GNU
    });
    let include = cat(&[if compiler.msvc { "/I" } else { "-I" }, &root.to_string_lossy()]);
    if compiler.msvc {
        // /Zc:__cplusplus: the real standard version, which the probe reads.
        // /Gy /Gw: the -ffunction-sections -fdata-sections of MSVC. The C
        // runtime is Rust's: the DLL one unless the target links it statically.
        let crt = if has_word(&var("CARGO_CFG_TARGET_FEATURE"), "crt-static", b',') {
            "/MT"
        } else {
            "/MD"
        };
        for flag in &[
            "/nologo",
            "/std:c++20",
            "/EHsc",
            "/Zc:__cplusplus",
            "/utf-8",
            "/Gy",
            "/Gw",
            crt,
        ] {
            compiler.args.push(flag.to_string());
        }
    } else {
        // -pipe: the assembler reads the compiler's output as it comes,
        // on a core of its own when there is one, instead of from a file.
        for flag in &[
            "-std=c++20",
            "-pipe",
            "-fvisibility=hidden",
            "-ffunction-sections",
            "-fdata-sections",
        ] {
            compiler.args.push(flag.to_string());
        }
        if os != "windows" {
            compiler.args.push("-fPIC".to_string());
        }
        if !apple && os != "windows" {
            compiler.args.push("-fno-plt".to_string());
        }
        // The oldest macOS the user asked for, as rustc links for it.
        let deployment = var("MACOSX_DEPLOYMENT_TARGET");
        if os == "macos" && !trim(&deployment).is_empty() {
            compiler.args.push(cat(&["-mmacosx-version-min=", trim(&deployment)]));
        }
    }
    compiler.args.push(include);
    emit(&mut rerun, "cargo:rerun-if-env-changed=", "MACOSX_DEPLOYMENT_TARGET");
    // The user's flags come last so that they can override ours.
    compiler.user_from = compiler.args.len();
    push_words(&mut compiler.args, &host_env("CXXFLAGS", &host));
    let mut libcxx = apple || os == "freebsd" || os == "openbsd";
    for arg in &compiler.args {
        if arg == "-stdlib=libc++" {
            libcxx = true;
        }
    }
    // Nothing to name on MSVC; mingw-w64's libstdc++ may use winpthread.
    let runtime: &[&str] = if msvc_host || compiler.msvc {
        &[]
    } else if libcxx {
        &["c++", "c++abi"]
    } else if os == "windows" {
        &["stdc++", "winpthread"]
    } else {
        &["stdc++"]
    };
    // Asked first: the answers come while the core compiles.
    let mut queries: Vec<Child> = Vec::new();
    for name in runtime {
        queries.push(compiler.spawn("", &[&cat(&["-print-file-name=lib", name, ".a"])]));
    }

    let list = root.join(SOURCE_LIST);
    let list_name = list.to_string_lossy();
    emit(&mut rerun, "cargo:rerun-if-changed=", &list_name);
    let text = match fs::read_to_string(&list) {
        Ok(text) => text,
        Err(e) => fail_io(&cat(&["cannot read ", &list_name, ": "]), &e),
    };
    // The sources in the list's order, cut into parts: at each `# unit` and
    // `# part` line. A unit is a run of parts, opened at its `# unit` line;
    // a line that no source follows opens nothing. The `settings` group is
    // not a unit of its own: it joins the unit before it in a debug build
    // and the one after it in a release build (the level of `cold`).
    let mut sources: Vec<String> = Vec::new();
    let mut parts: Vec<Part> = Vec::new();
    let mut after_settings = false;
    let mut dirs: Vec<String> = Vec::new();
    let mut start = 0;
    while start < text.len() {
        let end = line_end(&text, start);
        let line = trim(&text[start..end]);
        start = end + 1;
        let mut part = Part {
            start: sources.len(),
            level: "-Og",
            opens: false,
        };
        if let Some(name) = line.strip_prefix("# unit ") {
            let name = trim(name);
            part.level = match (name == "hot", release) {
                (_, false) => "-Og",
                (true, true) => "-O2",
                (false, true) => "-O1",
            };
            part.opens = match (name == "settings", release) {
                (true, false) => parts.is_empty(),
                (false, true) => !after_settings,
                _ => true,
            };
            after_settings = name == "settings";
        } else if line == "# part" {
            match parts.last() {
                Some(last) => part.level = last.level,
                None => continue,
            }
        } else {
            if !line.is_empty() && !line.starts_with("#") {
                let dir = root.join(line).parent().unwrap().to_string_lossy().into_owned();
                let mut seen = false;
                for known in &dirs {
                    seen |= *known == dir;
                }
                if !seen {
                    // Cargo scans a directory recursively: this covers the headers too.
                    emit(&mut rerun, "cargo:rerun-if-changed=", &dir);
                    dirs.push(dir);
                }
                if parts.is_empty() {
                    fail("a source before the first `# unit` line");
                }
                sources.push(line.to_string());
            }
            continue;
        }
        // A part without sources gives way to the one after it, which then
        // opens a unit if either did, at the level of the one that opened it.
        if let Some(last) = parts.last() {
            if last.start == part.start {
                if !part.opens {
                    part.level = last.level;
                }
                part.opens |= last.opens;
                parts.pop();
            }
        }
        parts.push(part);
    }
    if let Some(last) = parts.last() {
        if last.start == sources.len() {
            parts.pop();
        }
    }
    // A test crate's own sources join the last part.
    let tests = Path::new(&manifest_dir).join(TEST_LIST);
    if let Ok(text) = fs::read_to_string(&tests) {
        emit(&mut rerun, "cargo:rerun-if-changed=", &tests.to_string_lossy());
        let mut start = 0;
        while start < text.len() {
            let end = line_end(&text, start);
            let line = trim(&text[start..end]);
            start = end + 1;
            if !line.is_empty() && !line.starts_with("#") {
                emit(
                    &mut rerun,
                    "cargo:rerun-if-changed=",
                    &root.join(line).to_string_lossy(),
                );
                if parts.is_empty() {
                    fail("a test source without a unit of the core");
                }
                sources.push(line.to_string());
            }
        }
    }

    // Each unit as the range of its parts. With more jobs than units, in a
    // debug build, where every unit is at the same level, the parts are
    // dealt out afresh, as evenly as their number allows, into a unit per
    // job. Otherwise (a release build) the unit of the most parts is cut at
    // its middle one, until every job has one. The units always run at
    // once, but for one job.
    let jobs = parse_count(&var("NUM_JOBS"));
    let wanted = jobs.min(MAX_UNITS);
    let mut units: Vec<[usize; 2]> = Vec::new();
    for i in 0..parts.len() {
        if parts[i].opens || units.is_empty() {
            units.push([i, i + 1]);
        } else {
            units.last_mut().unwrap()[1] = i + 1;
        }
    }
    let count = parts.len();
    if !release && units.len() < wanted {
        units.clear();
        let made = wanted.min(count);
        for k in 0..made {
            units.push([count * k / made, count * (k + 1) / made]);
        }
    }
    while units.len() < wanted {
        let mut big = 0;
        for u in 1..units.len() {
            if units[u][1] - units[u][0] > units[big][1] - units[big][0] {
                big = u;
            }
        }
        let [first, end] = units[big];
        if end - first < 2 {
            break;
        }
        let middle = first + (end - first) / 2;
        units[big][1] = middle;
        units.insert(big + 1, [middle, end]);
    }

    let mut objects: Vec<String> = Vec::new();
    let mut running: Vec<Child> = Vec::new();
    // Each unit's command line, for `cargo build -vv` to show.
    let mut shown = String::new();
    for i in 0..units.len() {
        let [first, end] = units[i];
        let unit_level = parts[first].level;
        let last = if end < parts.len() {
            parts[end].start
        } else {
            sources.len()
        };
        let name = cat(&["unit", &i.to_string()]);
        let source = out_dir.join(cat(&[&name, ".cpp"]));
        let source_name = source.to_string_lossy();
        let mut text = String::from("// Generated by the build script: one unity translation unit.\n");
        // Paths relative to the root, found through -I: the checkout's own
        // path may hold any character.
        for member in &sources[parts[first].start..last] {
            text.push_str("#include \"");
            text.push_str(member);
            text.push_str("\"\n");
        }
        if let Err(e) = fs::write(&source, text.as_bytes()) {
            fail_io(&cat(&["cannot write ", &source_name, ": "]), &e);
        }
        let object = out_dir.join(cat(&[&name, if compiler.msvc { ".obj" } else { ".o" }]));
        let object = object.to_string_lossy().into_owned();
        if running.len() >= jobs.max(1) {
            compiler.finish_unit(running.remove(0), &out_dir);
        }
        let level = if !compiler.msvc {
            unit_level
        } else if unit_level == "-O2" {
            "/O2"
        } else {
            "/O1"
        };
        let fo = cat(&["/Fo", &object]);
        let mut extra: Vec<&str> = Vec::new();
        if compiler.msvc {
            extra.push("/c");
            extra.push(&source_name);
            extra.push(&fo);
        } else {
            extra.push("-c");
            extra.push(&source_name);
            extra.push("-o");
            extra.push(&object);
        }
        compiler.describe(level, &extra, &mut shown);
        running.push(compiler.spawn(level, &extra));
        objects.push(object);
    }
    while !running.is_empty() {
        compiler.finish_unit(running.remove(0), &out_dir);
    }

    // The names rustc looks for: wexel_core.lib with MSVC, else libwexel_core.a.
    let archive = out_dir.join(if compiler.msvc {
        "wexel_core.lib"
    } else {
        "libwexel_core.a"
    });
    let _ = fs::remove_file(&archive);
    let mut ar = host_env("AR", &host);
    if ar.is_empty() {
        ar.push_str(if !compiler.msvc {
            "ar"
        } else if driver.ends_with("clang-cl") {
            "llvm-lib"
        } else {
            "lib.exe"
        });
    }
    let mut archiver = Command::new(&ar);
    if compiler.msvc {
        archiver.arg("/nologo").arg(cat(&["/OUT:", &archive.to_string_lossy()]));
    } else {
        archiver.arg("crs").arg(&archive.to_string_lossy() as &str);
    }
    for object in &objects {
        archiver.arg(object.as_str());
    }
    match archiver.stderr(Stdio::piped()).spawn() {
        Ok(child) => finish(child, "the archive of the core failed"),
        Err(e) => {
            eprintln!("error: cannot run {ar:?}: {e}");
            std::process::exit(1);
        }
    }
    let mut out = String::new();
    emit(&mut out, "cargo:rustc-link-search=native=", &out_dir.to_string_lossy());
    emit(&mut out, "cargo:rustc-link-lib=static=", "wexel_core");

    // The C++ runtime: statically when the compiler can point at its static
    // archive (Apple ships libc++ only as a shared library), else dynamically.
    for i in 0..runtime.len() {
        let name = runtime[i];
        let mut answer = String::new();
        if let Ok(output) = queries.remove(0).wait_with_output() {
            if output.status.success() {
                answer.push_str(trim(&String::from_utf8_lossy(&output.stdout)));
            }
        }
        let path = Path::new(&answer);
        // An unknown file is echoed back without a directory.
        if !apple && path.is_absolute() && path.is_file() {
            let path = match path.canonicalize() {
                Ok(canonical) => canonical,
                Err(_) => path.to_path_buf(),
            };
            emit(
                &mut out,
                "cargo:rustc-link-search=native=",
                &path.parent().unwrap().to_string_lossy(),
            );
            emit(&mut out, "cargo:rustc-link-lib=static=", name);
        } else if i == 0 {
            // libc++abi may be folded into libc++; only libc++ is required.
            if !apple {
                out.push_str("cargo:warning=no static lib");
                out.push_str(name);
                out.push_str(".a found; linking the shared C++ runtime instead\n");
            }
            emit(&mut out, "cargo:rustc-link-lib=dylib=", name);
        }
    }
    if os == "linux" {
        // A symbol missing from the core must fail the link here, not the
        // compiler's loading of the proc macro later.
        out.push_str("cargo:rustc-link-arg=-Wl,-z,defs\n");
    }
    out.push_str(&rerun);
    out.push_str(&shown);
    print!("{out}");
}

impl Compiler {
    /// Starts the compiler on `extra`, after the common arguments, with the
    /// optimisation `level` (if any) before the user's CXXFLAGS.
    fn spawn(&self, level: &str, extra: &[&str]) -> Child {
        let mut command = Command::new(&self.cxx);
        for arg in &self.args[..self.user_from] {
            command.arg(arg.as_str());
        }
        if !level.is_empty() {
            command.arg(level);
        }
        for arg in &self.args[self.user_from..] {
            command.arg(arg.as_str());
        }
        for arg in extra {
            command.arg(*arg);
        }
        match command.stdout(Stdio::piped()).stderr(Stdio::piped()).spawn() {
            Ok(child) => child,
            Err(e) => {
                eprintln!("error: {} (cannot run {:?}: {e})", self.needs, self.cxx);
                std::process::exit(1);
            }
        }
    }

    /// Appends the command line `spawn` runs, as a line that cargo shows
    /// with -vv and otherwise ignores.
    fn describe(&self, level: &str, extra: &[&str], out: &mut String) {
        out.push_str("running: ");
        out.push_str(&self.cxx);
        for i in 0..self.args.len() {
            if i == self.user_from && !level.is_empty() {
                out.push(' ');
                out.push_str(level);
            }
            out.push(' ');
            out.push_str(&self.args[i]);
        }
        if self.user_from == self.args.len() && !level.is_empty() {
            out.push(' ');
            out.push_str(level);
        }
        for arg in extra {
            out.push(' ');
            out.push_str(arg);
        }
        out.push('\n');
    }

    /// Waits for a unit. A failed unit is first checked against the probe:
    /// a compiler that cannot do C++20 gets one line instead of every unit's
    /// errors. The probe runs only then, so that it never competes with the
    /// units.
    fn finish_unit(&self, child: Child, out_dir: &Path) {
        let out = match child.wait_with_output() {
            Ok(out) => out,
            Err(e) => fail_io("", &e),
        };
        if !out.status.success() {
            let probe_source = out_dir.join("probe.cpp");
            let probed = fs::write(&probe_source, PROBE.as_bytes()).is_ok()
                && match self
                    .spawn(
                        "",
                        &[
                            if self.msvc { "/Zs" } else { "-fsyntax-only" },
                            &probe_source.to_string_lossy(),
                        ],
                    )
                    .wait_with_output()
                {
                    Ok(probe) => probe.status.success(),
                    Err(_) => false,
                };
            if !probed {
                fail(&self.needs);
            }
            show(&out);
            fail("a unit of the core failed to compile");
        }
    }
}

/// A tool's file name, lower case, without its directory and ".exe":
/// "cl" for `C:\VS\bin\CL.EXE`.
fn tool_name(path: &str) -> String {
    let mut start = 0;
    let bytes = path.as_bytes();
    for i in 0..bytes.len() {
        if bytes[i] == b'/' || bytes[i] == b'\\' {
            start = i + 1;
        }
    }
    let mut name = path[start..].to_ascii_lowercase();
    if name.ends_with(".exe") {
        name.truncate(name.len() - 4);
    }
    name
}

/// Whether `word` is one of the `separator`-separated words of `list`.
fn has_word(list: &str, word: &str, separator: u8) -> bool {
    let mut start = 0;
    let bytes = list.as_bytes();
    for i in 0..=bytes.len() {
        if i == bytes.len() || bytes[i] == separator {
            if &list[start..i] == word {
                return true;
            }
            start = i + 1;
        }
    }
    false
}

/// The value of a variable; empty when it is unset or not text.
fn var(name: &str) -> String {
    match env::var(name) {
        Ok(value) => value,
        Err(_) => String::new(),
    }
}

/// The variables naming a tool for the host, in the order they count.
fn host_names(name: &str, host: &str) -> [String; 4] {
    let mut underscored = String::new();
    let mut start = 0;
    let bytes = host.as_bytes();
    for i in 0..bytes.len() {
        if bytes[i] == b'-' {
            underscored.push_str(&host[start..i]);
            underscored.push('_');
            start = i + 1;
        }
    }
    underscored.push_str(&host[start..host.len()]);
    [
        cat(&[name, "_", host]),
        cat(&[name, "_", &underscored]),
        cat(&["HOST_", name]),
        name.to_string(),
    ]
}

/// The first of those set and not blank; empty if none is.
fn host_env(name: &str, host: &str) -> String {
    for variable in &host_names(name, host) {
        let value = var(variable);
        if !trim(&value).is_empty() {
            return value;
        }
    }
    String::new()
}

/// A job count as `str::parse` reads it; 1 if it is not one.
fn parse_count(text: &str) -> usize {
    let digits = text.strip_prefix("+").unwrap_or(text);
    let mut count: usize = 0;
    for &digit in digits.as_bytes() {
        if !digit.is_ascii_digit() {
            return 1;
        }
        count = match count.checked_mul(10) {
            Some(tens) => match tens.checked_add(usize::from(digit - b'0')) {
                Some(count) => count,
                None => return 1,
            },
            None => return 1,
        };
    }
    if digits.is_empty() {
        1
    } else {
        count
    }
}

/// `text` without its leading and trailing whitespace, as `str::trim`
/// takes it.
fn trim(text: &str) -> &str {
    let (mut start, mut end) = (text.len(), 0);
    for (i, c) in text.char_indices() {
        if !c.is_whitespace() {
            if start > i {
                start = i;
            }
            end = i + c.len_utf8();
        }
    }
    if start < end {
        &text[start..end]
    } else {
        ""
    }
}

/// Appends the words of `text`, as `str::split_whitespace` splits them.
fn push_words(words: &mut Vec<String>, text: &str) {
    let mut start = usize::MAX;
    for (i, c) in text.char_indices() {
        if !c.is_whitespace() {
            if start == usize::MAX {
                start = i;
            }
        } else if start != usize::MAX {
            words.push(text[start..i].to_string());
            start = usize::MAX;
        }
    }
    if start != usize::MAX {
        words.push(text[start..text.len()].to_string());
    }
}

/// Where the line starting at `start` ends: at its newline or the end.
fn line_end(text: &str, start: usize) -> usize {
    let bytes = text.as_bytes();
    let mut end = start;
    while end < bytes.len() && bytes[end] != b'\n' {
        end += 1;
    }
    end
}

fn cat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text
}

/// Appends one cargo line.
fn emit(out: &mut String, key: &str, value: &str) {
    out.push_str(key);
    out.push_str(value);
    out.push('\n');
}

/// Waits for a tool; on failure, shows its output and fails the build.
fn finish(child: Child, what: &str) {
    let out = match child.wait_with_output() {
        Ok(out) => out,
        Err(e) => fail_io(&cat(&[what, ": "]), &e),
    };
    if !out.status.success() {
        show(&out);
        fail(what);
    }
}

/// A tool's output, as warnings that cargo shows: its lines as `str::lines`
/// splits them, standard error first.
fn show(out: &Output) {
    let mut warnings = String::new();
    warn_lines(&mut warnings, &String::from_utf8_lossy(&out.stderr));
    warn_lines(&mut warnings, &String::from_utf8_lossy(&out.stdout));
    print!("{warnings}");
}

fn warn_lines(warnings: &mut String, text: &str) {
    let mut start = 0;
    while start < text.len() {
        let end = line_end(text, start);
        let mut shown = &text[start..end];
        if end < text.len() && shown.ends_with("\r") {
            shown = &shown[0..shown.len() - 1];
        }
        emit(warnings, "cargo:warning=", shown);
        start = end + 1;
    }
}

/// Cargo shows a failed script's standard error: the message is its one line.
fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}

/// Fails with a message that ends in a system error.
fn fail_io(before: &str, e: &std::io::Error) -> ! {
    eprintln!("error: {before}{e}");
    std::process::exit(1);
}
