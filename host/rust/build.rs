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
//! one. With more jobs than units, units are split.
//!
//! The proc macro runs in the compiler, so the core is built for the host:
//! each tool is read as the `cc` crate reads it for the host, from
//! `CXX_<host>` (hyphens or underscores), `HOST_CXX`, then `CXX` (else
//! `c++`); likewise CXXFLAGS and AR (else `ar`). Nothing else is needed. A
//! compiler that is missing, broken or older than C++20 fails the build with
//! one line saying so, found by a tiny C++20 file compiled once a unit of
//! the core has failed.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::{Child, Command, Stdio};

const SOURCE_LIST: &str = "core-sources.txt";
/// More units parse the headers more often; past this, more cores gain little.
const MAX_UNITS: usize = 4;
/// Compiles only with a C++20 compiler and library.
const PROBE: &str = "#include <version>\n#if __cplusplus < 202002L || !defined(__cpp_lib_concepts)\n#error C++20\n#endif\n\
#include <concepts>\ntemplate <std::integral T> constexpr auto probe(T a, T b) { return a <=> b; }\n";
const NEEDS_CXX20: &str = "the wexel derive core needs a C++20 compiler; set CXX (g++ 10, clang 10 or later)";

struct Unit {
    level: &'static str,
    sources: Vec<PathBuf>,
}

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let mut root = manifest_dir.as_path();
    // The nearest directory holding the list: crates below the repository
    // root share this script.
    while !root.join(SOURCE_LIST).is_file() {
        root = root
            .parent()
            .unwrap_or_else(|| fail(&format!("no {SOURCE_LIST} above {}", manifest_dir.display())));
    }
    // Printed only once the build worked: a failed build script reruns
    // anyway, and cargo shows all of its output on failure.
    let mut rerun = Vec::new();
    let host = env::var("HOST").unwrap_or_default();
    for var in ["CXX", "CXXFLAGS", "AR"] {
        for name in host_names(var, &host) {
            rerun.push(format!("cargo:rerun-if-env-changed={name}"));
        }
    }
    if env::var("CARGO_CFG_TARGET_ENV").map_or(false, |e| e == "msvc") {
        fail("the wexel derive core needs a GNU-like C++20 compiler and MSVC is not supported: build with a -gnu host toolchain and g++ or clang++");
    }
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let apple = matches!(os.as_str(), "macos" | "ios" | "tvos" | "watchos" | "visionos");
    let release = env::var("PROFILE").map_or(false, |p| p == "release");

    // $CXX may carry arguments of its own; every flag of ours follows them.
    let cxx_words = host_env("CXX", &host).unwrap_or_else(|| "c++".into());
    let mut command: Vec<String> = cxx_words.split_whitespace().map(String::from).collect();
    let cxx = command.remove(0);
    for flag in [
        "-std=c++20",
        "-fvisibility=hidden",
        "-ffunction-sections",
        "-fdata-sections",
    ] {
        command.push(flag.into());
    }
    if os != "windows" {
        command.push("-fPIC".into());
    }
    if !apple && os != "windows" {
        command.push("-fno-plt".into());
    }
    command.push(format!("-I{}", root.display()));
    // The user's flags come last so that they can override ours.
    command.extend(
        host_env("CXXFLAGS", &host)
            .unwrap_or_default()
            .split_whitespace()
            .map(String::from),
    );
    let libcxx = apple || matches!(os.as_str(), "freebsd" | "openbsd") || command.iter().any(|f| f == "-stdlib=libc++");
    let runtime: &[&str] = if libcxx { &["c++", "c++abi"] } else { &["stdc++"] };
    let compiler = |args: &[String]| {
        let mut cmd = Command::new(&cxx);
        cmd.args(&command)
            .args(args)
            .stdout(Stdio::piped())
            .stderr(Stdio::piped());
        cmd.spawn()
            .unwrap_or_else(|e| fail(&format!("{NEEDS_CXX20} (cannot run {cxx:?}: {e})")))
    };
    // Asked first: the answers come while the core compiles.
    let queries: Vec<Child> = runtime
        .iter()
        .map(|name| compiler(&[format!("-print-file-name=lib{name}.a")]))
        .collect();

    let list = root.join(SOURCE_LIST);
    rerun.push(format!("cargo:rerun-if-changed={}", list.display()));
    let text = fs::read_to_string(&list).unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", list.display())));
    let mut units: Vec<Unit> = Vec::new();
    let mut dirs: Vec<String> = Vec::new();
    for line in text.lines().map(str::trim) {
        if let Some(name) = line.strip_prefix("# unit ") {
            let level = match (name.trim(), release) {
                (_, false) => "-Og",
                ("hot", true) => "-O2",
                (_, true) => "-O1",
            };
            units.push(Unit {
                level,
                sources: Vec::new(),
            });
        } else if !line.is_empty() && !line.starts_with('#') {
            let dir = root.join(line).parent().unwrap().display().to_string();
            if !dirs.contains(&dir) {
                // Cargo scans a directory recursively: this covers the headers too.
                rerun.push(format!("cargo:rerun-if-changed={dir}"));
                dirs.push(dir);
            }
            let unit = units
                .last_mut()
                .unwrap_or_else(|| fail("a source before the first `# unit` line"));
            unit.sources.push(PathBuf::from(line));
        }
    }
    units.retain(|u| !u.sources.is_empty());

    let jobs: usize = env::var("NUM_JOBS").ok().and_then(|n| n.parse().ok()).unwrap_or(1);
    // More jobs than units: the unit of the most sources is halved, until
    // every job has one. The units always run at once, but for one job.
    while units.len() < jobs.min(MAX_UNITS) {
        let big = (0..units.len())
            .max_by_key(|&u| (units[u].sources.len(), usize::MAX - u))
            .unwrap();
        if units[big].sources.len() < 2 {
            break;
        }
        let half = units[big].sources.len() / 2;
        let rest = units[big].sources.split_off(half);
        units.push(Unit {
            level: units[big].level,
            sources: rest,
        });
    }

    // A failed unit is first checked against the probe: a compiler that
    // cannot do C++20 gets one line instead of every unit's errors. The
    // probe runs only then, so that it never competes with the units.
    let finish_unit = |child: Child| {
        let out = child.wait_with_output().unwrap_or_else(|e| fail(&e.to_string()));
        if !out.status.success() {
            let probe_source = out_dir.join("probe.cpp");
            let probed = fs::write(&probe_source, PROBE).is_ok()
                && compiler(&["-fsyntax-only".into(), probe_source.display().to_string()])
                    .wait_with_output()
                    .map_or(false, |o| o.status.success());
            if !probed {
                fail(NEEDS_CXX20);
            }
            show(&out);
            fail("a unit of the core failed to compile");
        }
    };
    let mut objects = Vec::new();
    let mut running: Vec<Child> = Vec::new();
    for (i, unit) in units.iter().enumerate() {
        let source = out_dir.join(format!("unit{i}.cpp"));
        let mut text = String::from("// Generated by the build script: one unity translation unit.\n");
        // Paths relative to the root, found through -I: the checkout's own
        // path may hold any character.
        for member in &unit.sources {
            text += &format!("#include \"{}\"\n", member.display());
        }
        fs::write(&source, text).unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", source.display())));
        let object = source.with_extension("o");
        if running.len() >= jobs.max(1) {
            finish_unit(running.remove(0));
        }
        let args = [
            unit.level.to_string(),
            "-c".into(),
            source.display().to_string(),
            "-o".into(),
            object.display().to_string(),
        ];
        running.push(compiler(&args));
        objects.push(object);
    }
    for child in running {
        finish_unit(child);
    }

    let archive = out_dir.join("libwexel_core.a");
    let _ = fs::remove_file(&archive);
    let ar = host_env("AR", &host).unwrap_or_else(|| "ar".into());
    let child = Command::new(&ar)
        .arg("crs")
        .arg(&archive)
        .args(&objects)
        .stderr(Stdio::piped())
        .spawn();
    finish(
        child.unwrap_or_else(|e| fail(&format!("cannot run {ar:?}: {e}"))),
        "the archive of the core failed",
    );
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=wexel_core");

    // The C++ runtime: statically when the compiler can point at its static
    // archive (Apple ships libc++ only as a shared library), else dynamically.
    for (i, (name, query)) in runtime.iter().zip(queries).enumerate() {
        let answer = query.wait_with_output().ok().filter(|o| o.status.success());
        let path =
            PathBuf::from(answer.map_or(String::new(), |o| String::from_utf8_lossy(&o.stdout).trim().to_string()));
        // An unknown file is echoed back without a directory.
        if !apple && path.is_absolute() && path.is_file() {
            let path = path.canonicalize().unwrap_or(path);
            println!("cargo:rustc-link-search=native={}", path.parent().unwrap().display());
            println!("cargo:rustc-link-lib=static={name}");
        } else if i == 0 {
            // libc++abi may be folded into libc++; only libc++ is required.
            if !apple {
                println!("cargo:warning=no static lib{name}.a found; linking the shared C++ runtime instead");
            }
            println!("cargo:rustc-link-lib=dylib={name}");
        }
    }
    if os == "linux" {
        // A symbol missing from the core must fail the link here, not the
        // compiler's loading of the proc macro later.
        println!("cargo:rustc-link-arg=-Wl,-z,defs");
    }
    for line in rerun {
        println!("{line}");
    }
}

/// The variables naming a tool for the host, in the order they count.
fn host_names(name: &str, host: &str) -> [String; 4] {
    [
        format!("{name}_{host}"),
        format!("{name}_{}", host.replace('-', "_")),
        format!("HOST_{name}"),
        name.to_string(),
    ]
}

/// The first of those set and not blank.
fn host_env(name: &str, host: &str) -> Option<String> {
    host_names(name, host)
        .iter()
        .find_map(|n| env::var(n).ok().filter(|v| !v.trim().is_empty()))
}

/// Waits for a tool; on failure, shows its output and fails the build.
fn finish(child: Child, what: &str) {
    let out = child
        .wait_with_output()
        .unwrap_or_else(|e| fail(&format!("{what}: {e}")));
    if !out.status.success() {
        show(&out);
        fail(what);
    }
}

/// A tool's output, as warnings that cargo shows.
fn show(out: &std::process::Output) {
    for line in String::from_utf8_lossy(&out.stderr)
        .lines()
        .chain(String::from_utf8_lossy(&out.stdout).lines())
    {
        println!("cargo:warning={line}");
    }
}

/// Cargo shows a failed script's standard error: the message is its one line.
fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}
