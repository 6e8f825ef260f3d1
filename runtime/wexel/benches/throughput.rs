//! Encoding and decoding throughput for a few typical shapes; prints figures
//! and asserts nothing about time. Run with `cargo bench --offline -p wexel`;
//! `-- --fixed-width` measures the fixed-width configuration (the bytes of
//! wexel 0.1) in place of the default one.

use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet, VecDeque};
use std::hint::black_box;
use std::net::SocketAddr;
use std::sync::Arc;
use std::time::{Duration, Instant};

use serde::{Deserialize, Serialize};
use wexel::config::{ConfigType, FixedWidth, Standard};
#[cfg(feature = "serde")]
use wexel::serde::Compat;
use wexel::{BorrowDecode, Decode, Encode, Limits};

#[derive(Serialize, Deserialize)]
#[cfg_attr(not(feature = "serde"), allow(dead_code))]
struct Row {
    id: u64,
    name: String,
    score: f64,
    tags: Vec<String>,
    flag: Option<bool>,
}

#[cfg_attr(not(feature = "serde"), allow(dead_code))]
fn rows(n: usize) -> Vec<Row> {
    (0..n)
        .map(|i| Row {
            id: i as u64,
            name: format!("row number {i}"),
            score: i as f64 * 0.5,
            tags: vec!["alpha".into(), format!("t{}", i % 7)],
            flag: (i % 3 != 0).then_some(i % 2 == 0),
        })
        .collect()
}

/// Drops a decoded value, out of line. Inlined into `run`, which is large,
/// a collection's drop glue compiles differently as the rest of the file
/// changes (a `BTreeMap<String, u32>` took half as long again to drop that
/// way), and the decode figures would move with code that is not the
/// runtime's.
#[inline(never)]
fn discard<T>(value: T) {
    drop(black_box(value));
}

/// Runs `work` repeatedly for about `budget` and returns the mean time per run.
fn time(budget: Duration, mut work: impl FnMut()) -> Duration {
    work();
    let start = Instant::now();
    let mut runs = 0u32;
    while start.elapsed() < budget {
        work();
        runs += 1;
    }
    start.elapsed() / runs.max(1)
}

fn report(name: &str, bytes: usize, per_run: Duration) {
    let mib_per_s = bytes as f64 / per_run.as_secs_f64() / (1024.0 * 1024.0);
    println!(
        "{name:<46} {bytes:>10} bytes  {:>10.1} µs  {mib_per_s:>9.1} MiB/s",
        per_run.as_secs_f64() * 1e6
    );
}

fn bench_owned<T, C: ConfigType>(config: C, name: &str, value: &T)
where
    T: Encode + Decode<()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec_with_config(value, config).unwrap();
    report(
        &format!("{name} encode"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::encode_to_vec_with_config(black_box(value), config).unwrap());
        }),
    );
    report(
        &format!("{name} decode"),
        bytes.len(),
        time(budget, || {
            discard(
                wexel::decode_from_slice_with_config::<T, _, _>(black_box(&bytes), (), Limits::new(), config).unwrap(),
            );
        }),
    );
}

fn bench_borrowed<T, C: ConfigType>(config: C, name: &str, value: &T)
where
    T: Encode + for<'de> BorrowDecode<'de, ()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec_with_config(value, config).unwrap();
    report(
        &format!("{name} borrow_decode"),
        bytes.len(),
        time(budget, || {
            discard(
                wexel::borrow_decode_from_slice_with_config::<T, _, _>(black_box(&bytes), (), Limits::new(), config)
                    .unwrap(),
            );
        }),
    );
}

fn main() {
    if std::env::args().any(|arg| arg == "--fixed-width") {
        println!("fixed-width configuration");
        run(FixedWidth);
    } else {
        println!("standard configuration");
        run(Standard);
    }
}

fn run<C: ConfigType>(config: C) {
    let numbers: Vec<u64> = (0..100_000).collect();
    bench_owned(config, "Vec<u64> x100k", &numbers);

    let bytes: Vec<u8> = (0..1_000_000).map(|i| i as u8).collect();
    bench_owned(config, "Vec<u8> x1M", &bytes);

    let strings: Vec<String> = (0..20_000).map(|i| format!("string {i}")).collect();
    bench_owned(config, "Vec<String> x20k", &strings);

    let tuples: Vec<(u32, bool, Option<u16>, char)> =
        (0..50_000).map(|i| (i, i % 2 == 0, Some(i as u16), 'x')).collect();
    bench_owned(config, "Vec<(u32, bool, Option<u16>, char)> x50k", &tuples);

    #[cfg(feature = "serde")]
    bench_owned(config, "serde Vec<Row> x10k", &Compat(rows(10_000)));

    let text: Vec<String> = (0..20_000).map(|i| format!("borrowed {i}")).collect();
    let borrowed_bytes = wexel::encode_to_vec(&text).unwrap();
    let (borrowed, _) = wexel::borrow_decode_from_slice::<Vec<&str>>(&borrowed_bytes).unwrap();
    bench_borrowed_str(config, "Vec<&str> x20k", &borrowed);
    bench_borrowed(config, "[u64; 64]", &[7u64; 64]);

    // The standard library's collections and types, next to the Vec of the
    // same elements, whose bytes they share.
    let pairs: Vec<(u64, u64)> = (0..100_000).map(|i| (i, i * 3)).collect();
    bench_owned(config, "Vec<(u64, u64)> x100k", &pairs);
    bench_owned(
        config,
        "BTreeMap<u64, u64> x100k",
        &pairs.iter().copied().collect::<BTreeMap<_, _>>(),
    );
    bench_owned(
        config,
        "HashMap<u64, u64> x100k",
        &pairs.iter().copied().collect::<HashMap<_, _>>(),
    );
    bench_owned(
        config,
        "BTreeSet<u64> x100k",
        &numbers.iter().copied().collect::<BTreeSet<_>>(),
    );
    bench_owned(
        config,
        "HashSet<u64> x100k",
        &numbers.iter().copied().collect::<HashSet<_>>(),
    );
    bench_owned(
        config,
        "VecDeque<u64> x100k",
        &numbers.iter().copied().collect::<VecDeque<_>>(),
    );
    let keyed: Vec<(String, u32)> = (0..20_000).map(|i| (format!("key {i:05}"), i)).collect();
    bench_owned(config, "Vec<(String, u32)> x20k", &keyed);
    bench_owned(
        config,
        "BTreeMap<String, u32> x20k",
        &keyed.iter().cloned().collect::<BTreeMap<_, _>>(),
    );
    bench_owned(
        config,
        "HashMap<String, u32> x20k",
        &keyed.iter().cloned().collect::<HashMap<_, _>>(),
    );
    bench_owned(
        config,
        "Vec<Arc<str>> x20k",
        &strings.iter().map(|s| Arc::from(s.as_str())).collect::<Vec<Arc<str>>>(),
    );
    bench_owned(
        config,
        "Vec<Duration> x100k",
        &(0..100_000).map(|i| Duration::new(i, i as u32)).collect::<Vec<_>>(),
    );
    let sockets: Vec<SocketAddr> = (0..50_000u32)
        .map(|i| SocketAddr::from((i.to_be_bytes(), i as u16)))
        .collect();
    bench_owned(config, "Vec<SocketAddr> x50k", &sockets);

    bench_io(config, "Vec<String> x20k", &strings);
    #[cfg(feature = "serde")]
    bench_io(config, "serde Vec<Row> x10k", &Compat(rows(10_000)));
}

/// Encoding into a slice and a writer, decoding from a reader, next to the
/// vector and slice functions above.
fn bench_io<T, C: ConfigType>(config: C, name: &str, value: &T)
where
    T: Encode + Decode<()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec_with_config(value, config).unwrap();
    let mut output = vec![0u8; bytes.len()];
    report(
        &format!("{name} encode_into_slice"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::encode_into_slice_with_config(black_box(value), &mut output, config).unwrap());
        }),
    );
    let mut sink = Vec::with_capacity(bytes.len());
    report(
        &format!("{name} encode_into_std_write"),
        bytes.len(),
        time(budget, || {
            sink.clear();
            black_box(wexel::encode_into_std_write_with_config(black_box(value), &mut sink, config).unwrap());
        }),
    );
    report(
        &format!("{name} decode_from_std_read"),
        bytes.len(),
        time(budget, || {
            discard(
                wexel::decode_from_std_read_with_config::<T, _, _, _>(
                    &mut black_box(&bytes[..]),
                    (),
                    Limits::new(),
                    config,
                )
                .unwrap(),
            );
        }),
    );
}

/// `bench_borrowed` for a type that borrows, which no single lifetime-free type names.
fn bench_borrowed_str<C: ConfigType>(config: C, name: &str, value: &Vec<&str>) {
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec_with_config(value, config).unwrap();
    report(
        &format!("{name} borrow_decode"),
        bytes.len(),
        time(budget, || {
            discard(
                wexel::borrow_decode_from_slice_with_config::<Vec<&str>, _, _>(
                    black_box(&bytes),
                    (),
                    Limits::new(),
                    config,
                )
                .unwrap(),
            );
        }),
    );
}
