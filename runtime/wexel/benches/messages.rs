//! Size and throughput of typical protocol messages in wexel's two
//! configurations, beside MessagePack (rmp-serde, structs as arrays) and
//! CBOR (serde_cbor) through serde. Prints figures and asserts nothing about
//! time. Run with `cargo bench --offline -p wexel --bench messages`;
//! `-- --quick` runs each measurement briefly, to check that it all works.

use std::collections::BTreeMap;
use std::hint::black_box;
use std::time::{Duration, Instant};

use serde::{Deserialize, Serialize};
use wexel::config::{ConfigType, FixedWidth, Standard};
use wexel::{Decode, Encode, Limits};

#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
enum Kind {
    Get,
    Put,
    Delete,
    List,
}

#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Header {
    request_id: u64,
    kind: Kind,
    sent_at_ms: u64,
    deadline_ms: u32,
    flags: u8,
}

/// A small request: a header and a key.
#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct GetRequest {
    header: Header,
    key: String,
    consistency: Option<u8>,
}

#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Item {
    key: String,
    value: Vec<u8>,
    version: u32,
    tags: Vec<String>,
}

/// A request with a few nested items.
#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct PutRequest {
    header: Header,
    items: Vec<Item>,
    ttl_s: Option<u32>,
}

#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
enum Role {
    Leader,
    Follower { lag: u32 },
    Observer,
}

#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct Member {
    id: u32,
    name: String,
    address: String,
    port: u16,
    role: Role,
    load: f32,
    last_seen_ms: u64,
    labels: BTreeMap<String, String>,
}

/// A response with a list of records.
#[derive(Encode, Decode, Serialize, Deserialize, Clone, Debug, PartialEq)]
struct MembersResponse {
    header: Header,
    members: Vec<Member>,
    counters: Vec<u64>,
    next_page: Option<String>,
}

fn header(i: u64, kind: Kind) -> Header {
    Header {
        request_id: 10_000 + i * 7,
        kind,
        sent_at_ms: 1_767_225_600_000 + i * 13,
        deadline_ms: 250 + (i % 4) as u32 * 250,
        flags: (i % 3) as u8,
    }
}

fn get_requests(n: u64) -> Vec<GetRequest> {
    (0..n)
        .map(|i| GetRequest {
            header: header(i, Kind::Get),
            key: format!("user:{:05}", i * 31 % 50_000),
            consistency: (i % 2 == 0).then_some(2),
        })
        .collect()
}

fn put_requests(n: u64) -> Vec<PutRequest> {
    (0..n)
        .map(|i| PutRequest {
            header: header(i, Kind::Put),
            items: (0..3 + i % 3)
                .map(|j| Item {
                    key: format!("cart:{i}:{j}"),
                    value: (0..16 + (i + j) % 24).map(|b| (b * 7 + j) as u8).collect(),
                    version: (i * 3 + j) as u32,
                    tags: vec!["hot".into(), format!("shard-{}", j % 4)],
                })
                .collect(),
            ttl_s: (i % 4 != 0).then_some(3600),
        })
        .collect()
}

fn members_responses(n: u64) -> Vec<MembersResponse> {
    (0..n)
        .map(|i| MembersResponse {
            header: header(i, Kind::List),
            members: (0..8)
                .map(|j| Member {
                    id: (i * 8 + j) as u32,
                    name: format!("node-{j:02}"),
                    address: format!("10.0.{}.{}", i % 8, j + 10),
                    port: 7000 + j as u16,
                    role: match j % 3 {
                        0 => Role::Leader,
                        1 => Role::Follower {
                            lag: (i + j) as u32 % 120,
                        },
                        _ => Role::Observer,
                    },
                    load: (j as f32) * 0.125,
                    last_seen_ms: 1_767_225_600_000 + i * 1000 + j,
                    labels: [
                        ("zone".to_string(), format!("z{}", j % 3)),
                        ("rack".to_string(), format!("r{j}")),
                    ]
                    .into_iter()
                    .collect(),
                })
                .collect(),
            counters: (0..10).map(|k| k * k + i).collect(),
            next_page: (i % 2 == 1).then(|| format!("page-{}", i + 1)),
        })
        .collect()
}

/// Rounds per measurement: the best is kept, which is the least disturbed
/// by other work on the machine.
const ROUNDS: u32 = 9;

/// The length of the slice the "slice" figures encode into: room for the
/// largest message of every codec.
const SLICE_LEN: usize = 4096;

/// Runs `work` (which handles every message once) repeatedly for about
/// `budget`, and returns the best time per message over [`ROUNDS`] rounds.
fn per_message(budget: Duration, messages: usize, mut work: impl FnMut()) -> Duration {
    work();
    let mut best = Duration::MAX;
    for _ in 0..ROUNDS {
        let start = Instant::now();
        let mut runs = 0u32;
        while start.elapsed() < budget / ROUNDS || runs == 0 {
            work();
            runs += 1;
        }
        best = best.min(start.elapsed() / runs);
    }
    best / messages as u32
}

/// One codec's figures for one shape.
struct Figures {
    codec: &'static str,
    bytes: usize,
    encode: Duration,
    /// Appending to one reused buffer.
    encode_reuse: Duration,
    /// Writing into the start of one reused byte slice.
    encode_slice: Duration,
    decode: Duration,
}

fn wexel_figures<T, C>(codec: &'static str, config: C, messages: &[T], budget: Duration) -> Figures
where
    T: Encode + Decode<()> + PartialEq + std::fmt::Debug,
    C: ConfigType,
{
    let encoded: Vec<Vec<u8>> = messages
        .iter()
        .map(|m| wexel::encode_to_vec_with_config(m, config).unwrap())
        .collect();
    for (message, bytes) in messages.iter().zip(&encoded) {
        let (decoded, _) = wexel::decode_from_slice_with_config::<T, _, _>(bytes, (), Limits::new(), config).unwrap();
        assert_eq!(&decoded, message, "{codec} round trip");
    }
    let encode = per_message(budget, messages.len(), || {
        for message in messages {
            black_box(wexel::encode_to_vec_with_config(black_box(message), config).unwrap());
        }
    });
    let mut buffer = Vec::new();
    let encode_reuse = per_message(budget, messages.len(), || {
        for message in messages {
            buffer.clear();
            black_box(wexel::encode_into_vec_with_config(black_box(message), &mut buffer, config).unwrap());
        }
    });
    let mut slice = vec![0u8; SLICE_LEN];
    let encode_slice = per_message(budget, messages.len(), || {
        for message in messages {
            black_box(wexel::encode_into_slice_with_config(black_box(message), &mut slice, config).unwrap());
            black_box(&slice);
        }
    });
    let decode = per_message(budget, messages.len(), || {
        for bytes in &encoded {
            black_box(
                wexel::decode_from_slice_with_config::<T, _, _>(black_box(bytes), (), Limits::new(), config).unwrap(),
            );
        }
    });
    Figures {
        codec,
        bytes: encoded.iter().map(Vec::len).sum::<usize>() / messages.len(),
        encode,
        encode_reuse,
        encode_slice,
        decode,
    }
}

fn rmp_figures<T>(messages: &[T], budget: Duration) -> Figures
where
    T: Serialize + for<'de> Deserialize<'de> + PartialEq + std::fmt::Debug,
{
    let encoded: Vec<Vec<u8>> = messages.iter().map(|m| rmp_serde::to_vec(m).unwrap()).collect();
    for (message, bytes) in messages.iter().zip(&encoded) {
        assert_eq!(
            &rmp_serde::from_slice::<T>(bytes).unwrap(),
            message,
            "rmp-serde round trip"
        );
    }
    let encode = per_message(budget, messages.len(), || {
        for message in messages {
            black_box(rmp_serde::to_vec(black_box(message)).unwrap());
        }
    });
    let mut buffer = Vec::new();
    let encode_reuse = per_message(budget, messages.len(), || {
        for message in messages {
            buffer.clear();
            rmp_serde::encode::write(&mut buffer, black_box(message)).unwrap();
            black_box(&buffer);
        }
    });
    let mut slice = vec![0u8; SLICE_LEN];
    let encode_slice = per_message(budget, messages.len(), || {
        for message in messages {
            let mut rest = &mut slice[..];
            rmp_serde::encode::write(&mut rest, black_box(message)).unwrap();
            black_box(rest.len());
        }
        black_box(&slice);
    });
    let decode = per_message(budget, messages.len(), || {
        for bytes in &encoded {
            black_box(rmp_serde::from_slice::<T>(black_box(bytes)).unwrap());
        }
    });
    Figures {
        codec: "rmp-serde",
        bytes: encoded.iter().map(Vec::len).sum::<usize>() / messages.len(),
        encode,
        encode_reuse,
        encode_slice,
        decode,
    }
}

fn cbor_figures<T>(messages: &[T], budget: Duration) -> Figures
where
    T: Serialize + for<'de> Deserialize<'de> + PartialEq + std::fmt::Debug,
{
    let encoded: Vec<Vec<u8>> = messages.iter().map(|m| serde_cbor::to_vec(m).unwrap()).collect();
    for (message, bytes) in messages.iter().zip(&encoded) {
        assert_eq!(
            &serde_cbor::from_slice::<T>(bytes).unwrap(),
            message,
            "serde_cbor round trip"
        );
    }
    let encode = per_message(budget, messages.len(), || {
        for message in messages {
            black_box(serde_cbor::to_vec(black_box(message)).unwrap());
        }
    });
    let mut buffer = Vec::new();
    let encode_reuse = per_message(budget, messages.len(), || {
        for message in messages {
            buffer.clear();
            serde_cbor::to_writer(&mut buffer, black_box(message)).unwrap();
            black_box(&buffer);
        }
    });
    let mut slice = vec![0u8; SLICE_LEN];
    let encode_slice = per_message(budget, messages.len(), || {
        for message in messages {
            let mut rest = &mut slice[..];
            serde_cbor::to_writer(&mut rest, black_box(message)).unwrap();
            black_box(rest.len());
        }
        black_box(&slice);
    });
    let decode = per_message(budget, messages.len(), || {
        for bytes in &encoded {
            black_box(serde_cbor::from_slice::<T>(black_box(bytes)).unwrap());
        }
    });
    Figures {
        codec: "serde_cbor",
        bytes: encoded.iter().map(Vec::len).sum::<usize>() / messages.len(),
        encode,
        encode_reuse,
        encode_slice,
        decode,
    }
}

fn shape<T>(name: &str, messages: &[T], budget: Duration)
where
    T: Encode + Decode<()> + Serialize + for<'de> Deserialize<'de> + PartialEq + std::fmt::Debug,
{
    let rows = [
        wexel_figures("wexel standard", Standard, messages, budget),
        wexel_figures("wexel fixed-width", FixedWidth, messages, budget),
        rmp_figures(messages, budget),
        cbor_figures(messages, budget),
    ];
    let rmp = &rows[2];
    let ns = |d: Duration| d.as_secs_f64() * 1e9;
    let mib_s = |bytes: usize, d: Duration| bytes as f64 / d.as_secs_f64() / (1024.0 * 1024.0);
    println!("{name} ({} messages)", messages.len());
    println!(
        "  {:<18} {:>6} {:>8} {:>12} {:>10} {:>12} {:>12} {:>12} {:>10} {:>10} {:>10}",
        "codec",
        "bytes",
        "vs rmp",
        "encode ns",
        "MiB/s",
        "reuse ns",
        "slice ns",
        "decode ns",
        "MiB/s",
        "enc x rmp",
        "dec x rmp"
    );
    for row in &rows {
        println!(
            "  {:<18} {:>6} {:>8.2} {:>12.0} {:>10.1} {:>12.0} {:>12.0} {:>12.0} {:>10.1} {:>10.2} {:>10.2}",
            row.codec,
            row.bytes,
            row.bytes as f64 / rmp.bytes as f64,
            ns(row.encode),
            mib_s(row.bytes, row.encode),
            ns(row.encode_reuse),
            ns(row.encode_slice),
            ns(row.decode),
            mib_s(row.bytes, row.decode),
            ns(rmp.encode) / ns(row.encode),
            ns(rmp.decode) / ns(row.decode),
        );
    }
    println!();
}

fn main() {
    let quick = std::env::args().any(|arg| arg == "--quick");
    let budget = if quick {
        Duration::from_millis(5)
    } else {
        Duration::from_millis(630)
    };
    let count = if quick { 20 } else { 1000 };
    println!("per message; bytes are the mean size; \"x rmp\" is rmp-serde's time over the codec's\n");
    shape("small request (GetRequest)", &get_requests(count), budget);
    shape("request with nested items (PutRequest)", &put_requests(count), budget);
    shape(
        "response with a list of records (MembersResponse)",
        &members_responses(count / 4),
        budget,
    );
}
