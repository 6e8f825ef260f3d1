#!/usr/bin/env python3
"""Compile-time benchmarks of the wexel derives, side by side in one run.

For each size N it generates six crates of the same N types (see gen.py):
deriving wexel's Encode + Decode, serde's Serialize + Deserialize, a no-op
derive pair, a replay derive pair (returning, per type, the very text
wexel's derives generate, from `wexel-expand expand`, lexed by the compiler,
after writing it to the export file the derives write, found the same way),
hand-written impls of the wexel traits, and the bare types. It then prints:

  (a) macro expansion per type: the compiler's `expand_crate` pass
      (-Z time-passes) of each crate, less that of a crate of the bare
      types, divided by N; wexel against the replay floor (what any derive
      producing this output and its export costs), the no-op floor and
      serde; and wexel once more with its export of generated code turned
      off (the crate's compiler runs without CARGO_MANIFEST_DIR), which
      shows what the export, done on every derive call, adds to that;
  (b) `cargo check` of the wexel crate against the hand-written one;
  (c) the growth with the width of one type: a struct of W fields and an
      enum of W variants (W = 100, 300), per field, wexel against replay;
  (d) cold `cargo build` of the derive crate (wexel_derive) against
      serde_derive with proc-macro2, quote and syn, from an empty target
      directory, at -j2, with all cores (or --max-jobs) and in --release at
      -j2; the two builds alternate within each round;
  (e) with --wide-struct alone: one struct of W fields of drop types,
      `cargo check` time and the compiler's peak memory, wexel's derives
      against serde's (see wide_struct.py).

Every figure is the median of --reps runs; the crates of one table are
measured in rounds, each once per round. Crates come from Debian's
packaged registry, offline. Nothing here asserts on time.

    python3 bench/run.py                  # N = 100, 500, 2000
    python3 bench/run.py --smoke          # tiny N, one run each
    python3 bench/run.py --cold-only      # table (d) alone
    python3 bench/run.py --wide-struct 2000,5000   # table (e) alone
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import gen  # noqa: E402
import wide_struct  # noqa: E402

REGISTRY = "/usr/share/cargo/registry"
CRATES = {mode: f"bench_{mode}" for mode in gen.MODES}


def log(message):
    print(message, file=sys.stderr, flush=True)


def cargo_env():
    env = dict(os.environ)
    # -Z time-passes needs it; set for every run so that fingerprints agree.
    env["RUSTC_BOOTSTRAP"] = "1"
    # Whole-crate checks: no incremental cache to reuse between runs.
    env["CARGO_INCREMENTAL"] = "0"
    for var in ("RUSTFLAGS", "CARGO_TARGET_DIR", "CARGO_BUILD_JOBS"):
        env.pop(var, None)
    return env


def run(args, cwd, env, check=True):
    """Runs a command; returns (seconds, combined output)."""
    start = time.perf_counter()
    proc = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    elapsed = time.perf_counter() - start
    if check and proc.returncode != 0:
        sys.stderr.write(proc.stdout)
        raise SystemExit(f"failed ({proc.returncode}): {' '.join(args)} in {cwd}")
    return elapsed, proc.stdout


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


def setup_workspace(work):
    """The generated workspace: one member crate per mode."""
    write(os.path.join(work, ".cargo", "config.toml"),
          "[source.crates-io]\nreplace-with = \"debian\"\n\n"
          f"[source.debian]\ndirectory = \"{REGISTRY}\"\n\n[net]\noffline = true\n")
    members = ", ".join([f'"{CRATES[m]}"' for m in gen.MODES] + ['"replay"'])
    write(os.path.join(work, "Cargo.toml"), f"[workspace]\nresolver = \"2\"\nmembers = [{members}]\n")
    wexel = os.path.join(REPO, "runtime", "wexel")
    deps = {
        "wexel": f'wexel = {{ path = "{wexel}", default-features = false, features = ["derive"] }}',
        "serde": 'serde = { version = "1", features = ["derive"] }',
        "noop": f'wexel_bench_noop = {{ path = "{os.path.join(HERE, "noop")}" }}',
        "replay": f'wexel = {{ path = "{wexel}", default-features = false }}\n'
                  'wexel_bench_replay = { path = "../replay" }',
        "hand": f'wexel = {{ path = "{wexel}", default-features = false }}',
        "plain": "",
    }
    for mode in gen.MODES:
        write(os.path.join(work, CRATES[mode], "Cargo.toml"),
              f"[package]\nname = \"{CRATES[mode]}\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\n"
              f"[dependencies]\n{deps[mode]}\n")
    write(os.path.join(work, "replay", "Cargo.toml"),
          "[package]\nname = \"wexel_bench_replay\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\n"
          "[lib]\nproc-macro = true\n")


def lib_path(work, mode):
    return os.path.join(work, CRATES[mode], "src", "lib.rs")


def expand_tool(work, env):
    """Builds the command-line tool (optimised) below `work`; its path."""
    build = os.path.join(work, "expand-build")
    run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DWEXEL_BUILD_TESTS=OFF",
         "-DWEXEL_WERROR=OFF"], work, env)
    run(["cmake", "--build", build, "-j", "4", "--target", "wexel-expand"], work, env)
    return os.path.join(build, "wexel-expand")


ITEM_HEADER = re.compile(r"^// (\S+): (\w+)\n", re.M)


def expansions(tool, source, derive, work, env):
    """{type name: generated text} of one derive over every item of `source`."""
    _, out = run([tool, "expand", "--derive", derive, source], work, env)
    texts = {}
    headers = list(ITEM_HEADER.finditer(out))
    for k, header in enumerate(headers):
        end = headers[k + 1].start() if k + 1 < len(headers) else len(out)
        texts[header.group(1)] = out[header.end():end].strip()
    return texts


def generate(work, n, tool, env, modes=gen.MODES, source=gen.crate_source):
    for mode in modes:
        write(lib_path(work, mode), source(mode, n))
    plain = lib_path(work, "plain")
    write(os.path.join(work, "replay", "src", "lib.rs"),
          gen.replay_macro_source(expansions(tool, plain, "Encode", work, env),
                                  expansions(tool, plain, "Decode", work, env)))


def touch(path):
    os.utime(path, None)


EXPAND_PASS = re.compile(r'"pass":"expand_crate","time":([0-9.eE+-]+)')


def expansion_seconds(work, mode, env):
    """The `expand_crate` pass of one check of the mode's crate."""
    touch(lib_path(work, mode))
    _, out = run(["cargo", "rustc", "--offline", "-q", "-p", CRATES[mode], "--profile", "check", "--lib",
                  "--", "-Z", "time-passes", "-Z", "time-passes-format=json"], work, env)
    found = EXPAND_PASS.findall(out)
    if not found:
        sys.stderr.write(out)
        raise SystemExit("no expand_crate pass in the compiler's -Z time-passes output")
    return float(found[-1])


def no_export_env(work, env):
    """`env` with a wrapper that runs the compiler on the benchmark's own
    crates without CARGO_MANIFEST_DIR, which turns the derives' export of
    generated code off; dependencies build as before."""
    wrapper = os.path.join(work, "no-manifest-dir.sh")
    write(wrapper, '#!/bin/sh\nunset CARGO_MANIFEST_DIR\nexec "$@"\n')
    os.chmod(wrapper, 0o755)
    quiet = dict(env)
    quiet["RUSTC_WORKSPACE_WRAPPER"] = wrapper
    return quiet


def check_seconds(work, mode, env):
    touch(lib_path(work, mode))
    seconds, _ = run(["cargo", "check", "--offline", "-q", "-p", CRATES[mode]], work, env)
    return seconds


def cold_build_seconds(work, package, jobs, release, env, scratch):
    """`cargo build -p PACKAGE -jJOBS [--release]` from an empty target directory."""
    shutil.rmtree(scratch, ignore_errors=True)
    profile = ["--release"] if release else []
    seconds, _ = run(["cargo", "build", "--offline", "-q", "-p", package, "-j", str(jobs), "--target-dir", scratch]
                     + profile, work, env)
    shutil.rmtree(scratch, ignore_errors=True)
    return seconds


def median(values):
    return statistics.median(values)


def fmt_us(seconds):
    return f"{seconds * 1e6:.1f}"


def ratio(a, b):
    return f"{a / b:.3f}" if b > 0 else "n/a"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="100,500,2000", help="comma-separated type counts (default 100,500,2000)")
    parser.add_argument("--reps", type=int, default=3, help="runs per figure; the median is shown (default 3)")
    parser.add_argument("--work", default=os.path.join(HERE, "target"), help="where the crates are generated")
    parser.add_argument("--no-cold", action="store_true", help="skip the cold builds of the derive crates")
    parser.add_argument("--max-jobs", type=int, default=os.cpu_count() or 1,
                        help="job count of the all-cores cold build (default: every core)")
    parser.add_argument("--smoke", action="store_true", help="N = 10, one run each: checks that everything runs")
    parser.add_argument("--cold-only", action="store_true", help="only the cold builds, table (d)")
    parser.add_argument("--wide-struct", metavar="W,...",
                        help="only table (e): one struct of W fields of drop types, wexel against serde")
    args = parser.parse_args()
    if args.wide_struct:
        widths = [int(w) for w in args.wide_struct.split(",") if w.strip()]
        env = cargo_env()
        _, version = run(["rustc", "--version"], HERE, env)
        rows = wide_struct.run_table(widths, max(1, args.reps), os.path.abspath(args.work), env, log)
        print(f"wexel-derive compile-time benchmarks ({version.strip()}, {os.cpu_count() or 1} cores, "
              f"median of {max(1, args.reps)})")
        wide_struct.print_table(rows)
        return
    if args.cold_only and args.no_cold:
        raise SystemExit("--cold-only and --no-cold exclude each other")
    if args.smoke:
        args.sizes, args.reps = "10", 1
    sizes = [] if args.cold_only else [int(s) for s in args.sizes.split(",") if s.strip()]
    reps = max(1, args.reps)
    cores = os.cpu_count() or 1
    wide = max(1, min(cores, args.max_jobs))

    for tool in ("cargo", "rustc", "cmake"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} not found")
    for crate in ("serde-1.", "serde_derive-1.", "syn-1.", "quote-1.", "proc-macro2-1."):
        if not os.path.isdir(REGISTRY) or not any(d.startswith(crate) for d in os.listdir(REGISTRY)):
            raise SystemExit(f"Debian's packaged {crate[:-3]} is missing: apt-get install librust-serde-derive-dev")

    work = os.path.abspath(args.work)
    env = cargo_env()
    setup_workspace(work)
    _, version = run(["rustc", "--version"], work, env)
    tool = None
    if args.cold_only:
        # Cargo needs a target in every member of the workspace; what they
        # hold does not matter to the derive crates' builds.
        for path in [lib_path(work, m) for m in gen.MODES] + [os.path.join(work, "replay", "src", "lib.rs")]:
            if not os.path.exists(path):
                write(path, "")
    else:
        log("building wexel-expand")
        tool = expand_tool(work, env)

    no_export = no_export_env(work, env)
    rows = []
    for n in sizes:
        log(f"N = {n}: generating and building")
        generate(work, n, tool, env)
        for mode in gen.MODES:
            run(["cargo", "check", "--offline", "-q", "-p", CRATES[mode]], work, env)
        # Round by round, every mode once, so that a change in the machine's
        # load hits them alike.
        samples = {}
        for _ in range(reps):
            for m in gen.MODES:
                samples.setdefault(m, []).append(expansion_seconds(work, m, env))
            samples.setdefault("wexel_no_export", []).append(expansion_seconds(work, "wexel", no_export))
        expand = {m: median(values) for m, values in samples.items()}
        check = {m: median([check_seconds(work, m, env) for _ in range(reps)]) for m in ("wexel", "hand", "serde")}
        per_type = {m: max(0.0, expand[m] - expand["plain"]) / n
                    for m in ("wexel", "wexel_no_export", "serde", "noop", "replay")}
        rows.append((n, per_type, check))

    # (jobs, release) of each cold-build figure; the first is the headline.
    configs = [(2, False)] + ([(wide, False)] if wide != 2 else []) + [(2, True)]
    # One struct of W fields and one enum of W variants: the cost per field.
    wide_rows = []
    wide_modes = ("wexel", "replay", "plain")
    for w in ([] if args.cold_only else [10] if args.smoke else [100, 300]):
        log(f"W = {w}: a struct of {w} fields and an enum of {w} variants")
        generate(work, w, tool, env, wide_modes, gen.wide_crate_source)
        for mode in wide_modes:
            run(["cargo", "check", "--offline", "-q", "-p", CRATES[mode]], work, env)
        samples = {}
        for _ in range(reps):
            for m in wide_modes:
                samples.setdefault(m, []).append(expansion_seconds(work, m, env))
        expand = {m: median(values) for m, values in samples.items()}
        wide_rows.append((w, {m: max(0.0, expand[m] - expand["plain"]) / (2 * w) for m in ("wexel", "replay")}))

    cold = {}
    if not args.no_cold:
        scratch = os.path.join(work, "cold-target")
        # One warm-up so that the figures do not include filling caches.
        cold_build_seconds(work, "wexel_derive", wide, False, env, scratch)
        cold_build_seconds(work, "serde_derive", wide, False, env, scratch)
        samples = {}
        # Round by round, each configuration once per package, alternately,
        # so that a change in the machine's load hits both alike.
        for r in range(reps):
            for jobs, release in configs:
                for package in ("wexel_derive", "serde_derive"):
                    log(f"cold build {r + 1}/{reps} of {package} at -j{jobs}{' --release' if release else ''}")
                    samples.setdefault((package, jobs, release), []).append(
                        cold_build_seconds(work, package, jobs, release, env, scratch))
        cold = {key: median(values) for key, values in samples.items()}

    print(f"wexel-derive compile-time benchmarks ({version.strip()}, {cores} cores, median of {reps})")
    if rows:
        print_expansion_tables(rows, wide_rows)
    if cold:
        print()
        print("(d) cold build of the derive crate, seconds")
        print("| build | wexel_derive | serde_derive + syn + quote + proc-macro2 | wexel / serde |")
        print("|---|---|---|---|")
        for jobs, release in configs:
            w, s = cold["wexel_derive", jobs, release], cold["serde_derive", jobs, release]
            print(f"| -j{jobs}{' --release' if release else ''} | {w:.2f} | {s:.2f} | {ratio(w, s)} |")
    print()
    print("Headline figures:")
    if cold:
        w, s = cold["wexel_derive", 2, False], cold["serde_derive", 2, False]
        print(f"  cold build at -j2: wexel_derive {w:.2f} s, serde_derive's chain {s:.2f} s: ratio {ratio(w, s)}")
    for n, per_type, _ in rows:
        print(f"  macro cost at N = {n}: wexel {fmt_us(per_type['wexel'])} us per type, replay floor "
              f"{fmt_us(per_type['replay'])}, no-op floor {fmt_us(per_type['noop'])}, serde {fmt_us(per_type['serde'])}: "
              f"wexel / replay {ratio(per_type['wexel'], per_type['replay'])}; without the export of generated "
              f"code {fmt_us(per_type['wexel_no_export'])} us, / replay "
              f"{ratio(per_type['wexel_no_export'], per_type['replay'])}")


def print_expansion_tables(rows, wide_rows):
    """Tables (a) to (c)."""
    print()
    print("(a) macro expansion per type, microseconds (expand_crate less that of the bare types, / N)")
    print("| N | wexel Encode+Decode | wexel, export off | replay of the same output | no-op pair "
          "| serde Serialize+Deserialize | wexel / replay | export off / replay | wexel / serde |")
    print("|---|---|---|---|---|---|---|---|---|")
    for n, per_type, _ in rows:
        print(f"| {n} | {fmt_us(per_type['wexel'])} | {fmt_us(per_type['wexel_no_export'])} "
              f"| {fmt_us(per_type['replay'])} | {fmt_us(per_type['noop'])} | {fmt_us(per_type['serde'])} "
              f"| {ratio(per_type['wexel'], per_type['replay'])} "
              f"| {ratio(per_type['wexel_no_export'], per_type['replay'])} "
              f"| {ratio(per_type['wexel'], per_type['serde'])} |")
    print()
    print("(b) cargo check of the crate, seconds")
    print("| N | wexel derives | hand-written impls | serde derives | wexel / hand-written |")
    print("|---|---|---|---|---|")
    for n, _, check in rows:
        print(f"| {n} | {check['wexel']:.2f} | {check['hand']:.2f} | {check['serde']:.2f} "
              f"| {ratio(check['wexel'], check['hand'])} |")
    print()
    print("(c) growth with the width of one type: a struct of W fields and an enum of W variants,")
    print("    expand_crate less that of the bare types, microseconds per field or variant")
    print("| W | wexel Encode+Decode | replay | wexel / replay |")
    print("|---|---|---|---|")
    for w, per_field in wide_rows:
        print(f"| {w} | {fmt_us(per_field['wexel'])} | {fmt_us(per_field['replay'])} "
              f"| {ratio(per_field['wexel'], per_field['replay'])} |")


if __name__ == "__main__":
    main()
