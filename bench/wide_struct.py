"""Table (e) of run.py: one struct of W fields of drop types (String,
Vec<u8>, Option<String>, (u8, String)), deriving wexel's Encode + Decode
against serde's Serialize + Deserialize: the `cargo check` time of the
crate and the compiler's peak resident memory, median of the rounds.

    python3 bench/run.py --wide-struct 2000,5000

Each figure is one `cargo check` of the crate alone (its dependencies are
built before), run under /usr/bin/time for the peak memory of the process
tree's largest member, which is the compiler checking the crate. Figures
only: nothing here asserts on time or memory."""

import os
import re
import statistics
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
REGISTRY = "/usr/share/cargo/registry"

DROP_TYPES = ("String", "Vec<u8>", "Option<String>", "(u8, String)")
MODES = {
    "wexel": ("#[derive(wexel::Encode, wexel::Decode)]",
              'wexel = { path = "WEXEL", default-features = false, features = ["derive"] }'),
    "serde": ("#[derive(serde::Serialize, serde::Deserialize)]",
              'serde = { version = "1", features = ["derive"] }'),
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def source(mode, width):
    fields = "".join(f"    pub f{k}: {DROP_TYPES[k % len(DROP_TYPES)]},\n" for k in range(width))
    return (f"//! One struct of {width} fields of drop types; derives of `{mode}`.\n"
            "#![allow(dead_code, clippy::all)]\n\n"
            f"{MODES[mode][0]}\npub struct Wide {{\n{fields}}}\n")


def setup(work):
    write(os.path.join(work, ".cargo", "config.toml"),
          "[source.crates-io]\nreplace-with = \"debian\"\n\n"
          f"[source.debian]\ndirectory = \"{REGISTRY}\"\n\n[net]\noffline = true\n")
    write(os.path.join(work, "Cargo.toml"),
          "[workspace]\nresolver = \"2\"\nmembers = [" + ", ".join(f'"wide_{m}"' for m in MODES) + "]\n")
    wexel = os.path.join(REPO, "runtime", "wexel")
    for mode, (_, dependency) in MODES.items():
        write(os.path.join(work, f"wide_{mode}", "Cargo.toml"),
              f"[package]\nname = \"wide_{mode}\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\n"
              f"[dependencies]\n{dependency.replace('WEXEL', wexel)}\n")


MAX_RSS = re.compile(r"Maximum resident set size \(kbytes\): (\d+)")


def check(work, mode, env):
    """One `cargo check` of the mode's crate: (seconds, peak KiB, ok)."""
    os.utime(os.path.join(work, f"wide_{mode}", "src", "lib.rs"), None)
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-v", "cargo", "check", "--offline", "-q", "-p", f"wide_{mode}"],
                          cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seconds = time.perf_counter() - start
    found = MAX_RSS.findall(proc.stdout)
    return seconds, int(found[-1]) if found else 0, proc.returncode == 0


def run_table(widths, reps, work, env, log):
    """Rows (width, {mode: (seconds, MiB, ok)}), each the median of `reps`
    rounds, every mode once per round."""
    work = os.path.join(work, "wide-struct")
    setup(work)
    rows = []
    for width in widths:
        log(f"wide struct: {width} fields of drop types")
        for mode in MODES:
            write(os.path.join(work, f"wide_{mode}", "src", "lib.rs"), source(mode, width))
            # Dependencies first, so that the rounds time the crate alone.
            subprocess.run(["cargo", "check", "--offline", "-q", "-p", f"wide_{mode}"], cwd=work, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples = {}
        for _ in range(reps):
            for mode in MODES:
                samples.setdefault(mode, []).append(check(work, mode, env))
        row = {}
        for mode, runs in samples.items():
            row[mode] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs) / 1024,
                         all(r[2] for r in runs))
        rows.append((width, row))
    return rows


def print_table(rows):
    print()
    print("(e) one struct of W fields of drop types: `cargo check` of the crate, seconds and the compiler's peak "
          "memory, MiB")
    print("| W | wexel s | serde s | wexel / serde | wexel MiB | serde MiB | wexel / serde |")
    print("|---|---|---|---|---|---|---|")
    for width, row in rows:
        (ws, wm, wok), (ss, sm, sok) = row["wexel"], row["serde"]
        note = "" if wok and sok else " (a build failed: " + ", ".join(m for m in row if not row[m][2]) + ")"
        print(f"| {width} | {ws:.2f} | {ss:.2f} | {ws / ss:.2f} | {wm:.0f} | {sm:.0f} | {wm / sm:.2f} |{note}")
