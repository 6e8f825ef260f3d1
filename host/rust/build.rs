//! Builds the C++ core into a static archive and links it, together with the
//! C++ runtime library, into the proc-macro crate.
//!
//! The sources are those listed in core-sources.txt (the list CMake uses
//! too), compiled with $CXX (else `c++`), optimised whatever cargo's profile.
//! Every cold build of a crate that uses the derives pays for this script, so
//! it is written to be cheap twice over: the script itself is plain code that
//! rustc compiles quickly without optimisation, and the core is compiled as a
//! few unity translation units (one per job, up to `MAX_UNITS`), so that the
//! standard headers every source includes are parsed a few times instead of
//! once per source. Nothing but the system compiler and `ar` is needed. A
//! unit is recompiled only when a file it includes or the command changed.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{self, Child, Command, Stdio};

const SOURCE_LIST: &str = "core-sources.txt";
const ARCHIVE: &str = "wexel_core";
/// More units parse the headers more often; past this, more cores gain little.
const MAX_UNITS: usize = 6;

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let root = find_root(&manifest_dir);
    let list = root.join(SOURCE_LIST);
    println!("cargo:rerun-if-changed={}", list.display());
    let suffix = env::var("TARGET").unwrap_or_default().replace('-', "_");
    for var in ["CXX", "CXXFLAGS", "AR"] {
        println!("cargo:rerun-if-env-changed={var}");
        println!("cargo:rerun-if-env-changed={var}_{suffix}");
    }

    let sources = read_source_list(&root, &list);
    let mut dirs: Vec<PathBuf> = Vec::new();
    for source in &sources {
        if let Some(dir) = source.parent() {
            if !dirs.iter().any(|d| d == dir) {
                dirs.push(dir.to_path_buf());
            }
        }
    }
    for dir in &dirs {
        // Cargo scans a directory recursively: this covers the headers too.
        println!("cargo:rerun-if-changed={}", dir.display());
    }

    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let compiler = Compiler::detect(&root, &suffix, &target_os);
    // Asked for first: the answer comes while the core compiles.
    let runtime_query = compiler.query_runtime();

    let jobs = env::var("NUM_JOBS").ok().and_then(|n| n.parse::<usize>().ok()).unwrap_or(1).max(1);
    let obj_dir = out_dir.join("obj");
    if let Err(e) = fs::create_dir_all(&obj_dir) {
        fail(&format!("cannot create {}: {e}", obj_dir.display()));
    }
    let units = plan_units(&sources, jobs.min(MAX_UNITS));
    let objects = compile_units(&compiler, &units, &obj_dir, jobs);
    archive(&objects, &out_dir, &suffix);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={ARCHIVE}");
    compiler.link_runtime(runtime_query, &target_os);
    if target_os == "linux" {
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
    let text = match fs::read_to_string(list) {
        Ok(text) => text,
        Err(e) => fail(&format!("cannot read {}: {e}", list.display())),
    };
    let mut sources = Vec::new();
    for line in text.lines() {
        let line = line.trim();
        if !line.is_empty() && !line.starts_with('#') {
            sources.push(root.join(line));
        }
    }
    if sources.is_empty() {
        fail(&format!("{} lists no sources", list.display()));
    }
    sources
}

/// `NAME_<target>` if set, else `NAME`.
fn target_env(name: &str, suffix: &str) -> Option<String> {
    let value = env::var(format!("{name}_{suffix}")).or_else(|_| env::var(name)).ok()?;
    if value.trim().is_empty() {
        None
    } else {
        Some(value)
    }
}

fn words(text: &str) -> Vec<String> {
    text.split_whitespace().map(String::from).collect()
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
    fn detect(root: &Path, suffix: &str, target_os: &str) -> Compiler {
        let command = match target_env("CXX", suffix) {
            Some(cxx) => words(&cxx),
            None => vec!["c++".to_string()],
        };
        let apple = matches!(target_os, "macos" | "ios" | "tvos" | "watchos" | "visionos");
        let elf = !apple && target_os != "windows";

        // -O1 keeps the derive's own run time close to -O2's at a fraction
        // of the compile time, which every cold build pays; a release build
        // of the derive crate gets -O2.
        let opt = if env::var("PROFILE").map_or(false, |p| p == "release") { "-O2" } else { "-O1" };
        let mut flags: Vec<String> = Vec::new();
        for flag in ["-std=c++20", opt, "-fvisibility=hidden", "-ffunction-sections", "-fdata-sections"] {
            flags.push(flag.to_string());
        }
        if target_os != "windows" {
            flags.push("-fPIC".into());
        }
        if elf {
            flags.push("-fno-plt".into());
        }
        flags.push(format!("-I{}", root.display()));
        // The user's flags come last so that they can override ours.
        if let Some(user) = target_env("CXXFLAGS", suffix) {
            flags.extend(words(&user));
        }

        let libcxx = apple
            || matches!(target_os, "freebsd" | "openbsd")
            || command.iter().chain(flags.iter()).any(|f| f == "-stdlib=libc++");
        Compiler { command, flags, libcxx }
    }

    fn base(&self) -> Command {
        let mut cmd = Command::new(&self.command[0]);
        cmd.args(&self.command[1..]).args(&self.flags);
        cmd
    }

    fn runtime_names(&self) -> &'static [&'static str] {
        if self.libcxx {
            &["c++", "c++abi"]
        } else {
            &["stdc++"]
        }
    }

    /// Starts asking the compiler where the static C++ runtime archives are.
    fn query_runtime(&self) -> Vec<Option<Child>> {
        let mut children = Vec::new();
        for name in self.runtime_names() {
            let child = self
                .base()
                .arg(format!("-print-file-name=lib{name}.a"))
                .stdout(Stdio::piped())
                .stderr(Stdio::null())
                .spawn();
            children.push(child.ok());
        }
        children
    }

    /// Links the C++ runtime statically when the compiler can point at its
    /// static archive, else dynamically.
    fn link_runtime(&self, query: Vec<Option<Child>>, target_os: &str) {
        let mut dirs = Vec::new();
        for child in query {
            dirs.push(child.and_then(static_library_dir));
        }
        if target_os == "macos" || target_os == "ios" {
            // Apple ships libc++ only as a shared library.
            println!("cargo:rustc-link-lib=dylib=c++");
            return;
        }
        for (i, name) in self.runtime_names().iter().enumerate() {
            match &dirs[i] {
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
}

/// The directory of the archive a `-print-file-name` query answered with.
fn static_library_dir(child: Child) -> Option<PathBuf> {
    let out = child.wait_with_output().ok()?;
    let path = PathBuf::from(String::from_utf8(out.stdout).ok()?.trim());
    // An unknown file is echoed back without a directory.
    if !out.status.success() || !path.is_absolute() || !path.is_file() {
        return None;
    }
    let path = path.canonicalize().unwrap_or(path);
    path.parent().map(Path::to_path_buf)
}

/// The estimated compile cost of a source: its size, plus a fixed amount
/// per error-propagation site, since each one expands to inline moves and
/// destructors of the error type (measured: such sites, not size, make the
/// costliest sources).
fn compile_cost(source: &Path) -> u64 {
    let text = match fs::read_to_string(source) {
        Ok(text) => text,
        Err(e) => fail(&format!("cannot read {}: {e}", source.display())),
    };
    text.len() as u64 + 3000 * text.matches("WEXEL_TRY").count() as u64
}

/// Splits the sources into `count` groups of about equal cost: costliest
/// first, each into the group that is cheapest so far. Within a group the
/// sources keep their list order.
fn plan_units(sources: &[PathBuf], count: usize) -> Vec<Vec<PathBuf>> {
    let count = count.clamp(1, sources.len());
    let mut sized: Vec<(u64, usize)> = Vec::new();
    for (i, source) in sources.iter().enumerate() {
        sized.push((compile_cost(source), i));
    }
    sized.sort_by(|a, b| b.0.cmp(&a.0).then(a.1.cmp(&b.1)));
    let mut totals = vec![0u64; count];
    let mut members: Vec<Vec<usize>> = vec![Vec::new(); count];
    for (len, i) in sized {
        let mut smallest = 0;
        for g in 1..count {
            if totals[g] < totals[smallest] {
                smallest = g;
            }
        }
        totals[smallest] += len;
        members[smallest].push(i);
    }
    let mut units = Vec::new();
    for mut m in members {
        m.sort();
        units.push(m.into_iter().map(|i| sources[i].clone()).collect());
    }
    units
}

/// One compiler run: a source to an object, with its dependency list.
struct Job {
    source: PathBuf,
    object: PathBuf,
}

impl Job {
    fn spawn(&self, compiler: &Compiler) -> Option<Child> {
        let child = compiler
            .base()
            .arg("-MMD")
            .arg("-MF")
            .arg(self.object.with_extension("d"))
            .arg("-c")
            .arg(&self.source)
            .arg("-o")
            .arg(&self.object)
            .stdout(Stdio::null())
            .stderr(Stdio::piped())
            .spawn();
        match child {
            Ok(child) => Some(child),
            Err(e) => fail(&format!("cannot run {:?}: {e}", compiler.command[0])),
        }
    }
}

/// Runs the jobs, at most `jobs` at once; returns each one's error output,
/// or `None` for a success.
fn run_jobs(compiler: &Compiler, list: &[Job], jobs: usize) -> Vec<Option<String>> {
    let mut results: Vec<Option<String>> = Vec::new();
    let mut start = 0;
    while start < list.len() {
        let end = (start + jobs).min(list.len());
        let mut running = Vec::new();
        for job in &list[start..end] {
            running.push(job.spawn(compiler));
        }
        for (k, child) in running.into_iter().enumerate() {
            let out = child.and_then(|c| c.wait_with_output().ok());
            match out {
                Some(out) if out.status.success() => results.push(None),
                Some(out) => {
                    let _ = fs::remove_file(&list[start + k].object);
                    results.push(Some(String::from_utf8_lossy(&out.stderr).into_owned()));
                }
                None => results.push(Some("the compiler did not run".to_string())),
            }
        }
        start = end;
    }
    results
}

/// Compiles every unit that is not up to date. A unit that fails as a whole
/// (two sources defining the same internal name, say) is compiled source by
/// source instead, with a warning, so that the crate still builds.
fn compile_units(compiler: &Compiler, units: &[Vec<PathBuf>], obj_dir: &Path, jobs: usize) -> Vec<PathBuf> {
    // A changed command invalidates every object.
    let stamp = obj_dir.join("command.txt");
    let command_text = format!("{:?} {:?}", compiler.command, compiler.flags);
    let same_command = fs::read_to_string(&stamp).map_or(false, |old| old == command_text);
    if !same_command {
        let _ = fs::remove_file(&stamp);
    }

    let mut all = Vec::new();
    let mut stale = Vec::new();
    for (u, members) in units.iter().enumerate() {
        let source = obj_dir.join(format!("unit{u}.cpp"));
        let mut text = String::from("// Generated by the build script: one unity translation unit.\n");
        for member in members {
            text.push_str(&format!("#include \"{}\"\n", member.display()));
        }
        // Rewritten only when its contents change, so that its time stamp
        // tells whether the unit's object is older than its composition.
        if fs::read_to_string(&source).map_or(true, |old| old != text) {
            if let Err(e) = fs::write(&source, &text) {
                fail(&format!("cannot write {}: {e}", source.display()));
            }
        }
        let job = Job { object: source.with_extension("o"), source };
        if !same_command || !up_to_date(&job) {
            stale.push(u);
        }
        all.push(job);
    }

    let stale_jobs: Vec<Job> =
        stale.iter().map(|&u| Job { source: all[u].source.clone(), object: all[u].object.clone() }).collect();
    let results = run_jobs(compiler, &stale_jobs, jobs);
    let mut split = vec![false; units.len()];
    let mut fallback = Vec::new();
    for (k, result) in results.iter().enumerate() {
        if let Some(errors) = result {
            let u = stale[k];
            split[u] = true;
            println!("cargo:warning=the sources of {} do not compile as one unit; compiling them one by one", all[u].source.display());
            for line in errors.lines().take(10) {
                println!("cargo:warning={line}");
            }
            for (i, member) in units[u].iter().enumerate() {
                fallback.push(Job { source: member.clone(), object: obj_dir.join(format!("unit{u}_{i}.o")) });
            }
        }
    }
    let mut objects = Vec::new();
    for (u, job) in all.iter().enumerate() {
        if !split[u] {
            objects.push(job.object.clone());
        }
    }
    if !fallback.is_empty() {
        let results = run_jobs(compiler, &fallback, jobs);
        let mut failed = 0;
        for (k, result) in results.iter().enumerate() {
            if let Some(errors) = result {
                failed += 1;
                println!("cargo:warning=failed to compile {}", fallback[k].source.display());
                for line in errors.lines() {
                    println!("cargo:warning={line}");
                }
            }
        }
        if failed > 0 {
            fail(&format!("{failed} C++ sources failed to compile"));
        }
        for job in &fallback {
            objects.push(job.object.clone());
        }
    }
    if let Err(e) = fs::write(&stamp, command_text) {
        fail(&format!("cannot write {}: {e}", stamp.display()));
    }
    objects
}

/// True when the object is newer than every file its dependency list names
/// (the unit and everything it included when last compiled).
fn up_to_date(job: &Job) -> bool {
    let Some(built) = modified(&job.object) else { return false };
    let Ok(deps) = fs::read_to_string(job.object.with_extension("d")) else { return false };
    if !modified(&job.source).map_or(false, |m| m <= built) {
        return false;
    }
    parse_depfile(&deps).iter().all(|input| modified(input).map_or(false, |m| m <= built))
}

fn modified(path: &Path) -> Option<std::time::SystemTime> {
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
        if c == '\\' {
            match chars.peek() {
                Some(' ') => {
                    current.push(' ');
                    chars.next();
                }
                Some('\n') | Some('\r') => {
                    while let Some('\n') | Some('\r') = chars.peek() {
                        chars.next();
                    }
                }
                _ => current.push('\\'),
            }
        } else if c.is_whitespace() {
            if !current.is_empty() {
                deps.push(PathBuf::from(std::mem::take(&mut current)));
            }
        } else {
            current.push(c);
        }
    }
    if !current.is_empty() {
        deps.push(PathBuf::from(current));
    }
    deps
}

/// Writes the objects into lib<ARCHIVE>.a, replacing any earlier archive so
/// that objects of sources no longer listed do not linger.
fn archive(objects: &[PathBuf], out_dir: &Path, suffix: &str) {
    let path = out_dir.join(format!("lib{ARCHIVE}.a"));
    let _ = fs::remove_file(&path);
    let ar = target_env("AR", suffix).unwrap_or_else(|| "ar".to_string());
    let out = match Command::new(&ar).arg("crs").arg(&path).args(objects).output() {
        Ok(out) => out,
        Err(e) => fail(&format!("cannot run {ar:?}: {e}")),
    };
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
