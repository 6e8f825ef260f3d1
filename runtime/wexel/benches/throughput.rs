//! Encoding and decoding throughput for a few typical shapes; prints figures
//! and asserts nothing about time. Run with `cargo bench --offline -p wexel`.

use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet, VecDeque};
use std::hint::black_box;
use std::net::SocketAddr;
use std::sync::Arc;
use std::time::{Duration, Instant};

use serde::{Deserialize, Serialize};
#[cfg(feature = "serde")]
use wexel::serde::Compat;
use wexel::{BorrowDecode, Decode, Encode};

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

fn bench_owned<T>(name: &str, value: &T)
where
    T: Encode + Decode<()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec(value).unwrap();
    report(
        &format!("{name} encode"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::encode_to_vec(black_box(value)).unwrap());
        }),
    );
    report(
        &format!("{name} decode"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::decode_from_slice::<T>(black_box(&bytes)).unwrap());
        }),
    );
}

fn bench_borrowed<T>(name: &str, value: &T)
where
    T: Encode + for<'de> BorrowDecode<'de, ()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec(value).unwrap();
    report(
        &format!("{name} borrow_decode"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::borrow_decode_from_slice::<T>(black_box(&bytes)).unwrap());
        }),
    );
}

fn main() {
    let numbers: Vec<u64> = (0..100_000).collect();
    bench_owned("Vec<u64> x100k", &numbers);

    let bytes: Vec<u8> = (0..1_000_000).map(|i| i as u8).collect();
    bench_owned("Vec<u8> x1M", &bytes);

    let strings: Vec<String> = (0..20_000).map(|i| format!("string {i}")).collect();
    bench_owned("Vec<String> x20k", &strings);

    let tuples: Vec<(u32, bool, Option<u16>, char)> =
        (0..50_000).map(|i| (i, i % 2 == 0, Some(i as u16), 'x')).collect();
    bench_owned("Vec<(u32, bool, Option<u16>, char)> x50k", &tuples);

    #[cfg(feature = "serde")]
    bench_owned("serde Vec<Row> x10k", &Compat(rows(10_000)));

    let text: Vec<String> = (0..20_000).map(|i| format!("borrowed {i}")).collect();
    let borrowed_bytes = wexel::encode_to_vec(&text).unwrap();
    let (borrowed, _) = wexel::borrow_decode_from_slice::<Vec<&str>>(&borrowed_bytes).unwrap();
    bench_borrowed_str("Vec<&str> x20k", &borrowed);
    bench_borrowed("[u64; 64]", &[7u64; 64]);

    // The standard library's collections and types, next to the Vec of the
    // same elements, whose bytes they share.
    let pairs: Vec<(u64, u64)> = (0..100_000).map(|i| (i, i * 3)).collect();
    bench_owned("Vec<(u64, u64)> x100k", &pairs);
    bench_owned(
        "BTreeMap<u64, u64> x100k",
        &pairs.iter().copied().collect::<BTreeMap<_, _>>(),
    );
    bench_owned(
        "HashMap<u64, u64> x100k",
        &pairs.iter().copied().collect::<HashMap<_, _>>(),
    );
    bench_owned("BTreeSet<u64> x100k", &numbers.iter().copied().collect::<BTreeSet<_>>());
    bench_owned("HashSet<u64> x100k", &numbers.iter().copied().collect::<HashSet<_>>());
    bench_owned("VecDeque<u64> x100k", &numbers.iter().copied().collect::<VecDeque<_>>());
    let keyed: Vec<(String, u32)> = (0..20_000).map(|i| (format!("key {i:05}"), i)).collect();
    bench_owned("Vec<(String, u32)> x20k", &keyed);
    bench_owned(
        "BTreeMap<String, u32> x20k",
        &keyed.iter().cloned().collect::<BTreeMap<_, _>>(),
    );
    bench_owned(
        "HashMap<String, u32> x20k",
        &keyed.iter().cloned().collect::<HashMap<_, _>>(),
    );
    bench_owned(
        "Vec<Arc<str>> x20k",
        &strings.iter().map(|s| Arc::from(s.as_str())).collect::<Vec<Arc<str>>>(),
    );
    bench_owned(
        "Vec<Duration> x100k",
        &(0..100_000).map(|i| Duration::new(i, i as u32)).collect::<Vec<_>>(),
    );
    let sockets: Vec<SocketAddr> = (0..50_000u32)
        .map(|i| SocketAddr::from((i.to_be_bytes(), i as u16)))
        .collect();
    bench_owned("Vec<SocketAddr> x50k", &sockets);

    bench_io("Vec<String> x20k", &strings);
    #[cfg(feature = "serde")]
    bench_io("serde Vec<Row> x10k", &Compat(rows(10_000)));
}

/// Encoding into a slice and a writer, decoding from a reader, next to the
/// vector and slice functions above.
fn bench_io<T>(name: &str, value: &T)
where
    T: Encode + Decode<()>,
{
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec(value).unwrap();
    let mut output = vec![0u8; bytes.len()];
    report(
        &format!("{name} encode_into_slice"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::encode_into_slice(black_box(value), &mut output).unwrap());
        }),
    );
    let mut sink = Vec::with_capacity(bytes.len());
    report(
        &format!("{name} encode_into_std_write"),
        bytes.len(),
        time(budget, || {
            sink.clear();
            black_box(wexel::encode_into_std_write(black_box(value), &mut sink).unwrap());
        }),
    );
    report(
        &format!("{name} decode_from_std_read"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::decode_from_std_read::<T, _>(&mut black_box(&bytes[..])).unwrap());
        }),
    );
}

/// `bench_borrowed` for a type that borrows, which no single lifetime-free type names.
fn bench_borrowed_str(name: &str, value: &Vec<&str>) {
    let budget = Duration::from_millis(300);
    let bytes = wexel::encode_to_vec(value).unwrap();
    report(
        &format!("{name} borrow_decode"),
        bytes.len(),
        time(budget, || {
            black_box(wexel::borrow_decode_from_slice::<Vec<&str>>(black_box(&bytes)).unwrap());
        }),
    );
}
