//! Encoding into slices and writers, decoding from readers: the same bytes
//! and values as the vector and slice functions, a clear error for a slice
//! too short, and the reader's and writer's own failures. Input cut short
//! anywhere is `UnexpectedEnd`, from a slice and from a reader alike.

use std::fmt::Debug;
use std::io::{self, Read, Write};

use serde::{Deserialize, Serialize};
use wexel::error::{DecodeError, EncodeError};
use wexel::serde::Compat;
use wexel::{Decode, Encode};

#[derive(wexel::Encode, wexel::Decode, Serialize, Deserialize, Debug, PartialEq, Clone)]
enum Message {
    Ping,
    Text { from: String, body: String },
    Batch(Vec<Message>),
    Sized(Option<Box<[u16; 3]>>),
}

fn messages() -> Message {
    Message::Batch(vec![
        Message::Ping,
        Message::Text {
            from: "ann".into(),
            body: "héllo".into(),
        },
        Message::Sized(Some(Box::new([1, 2, 3]))),
        Message::Batch(vec![Message::Sized(None)]),
    ])
}

/// Checks every way to write and read `value` against `encode_to_vec` and
/// `decode_from_slice`.
fn round_trip<T: Encode + Decode<()> + PartialEq + Debug>(value: &T) {
    let expected = wexel::encode_to_vec(value).unwrap();

    // Into a slice of exactly the length, and into a longer one whose tail
    // is left alone.
    let mut exact = vec![0u8; expected.len()];
    assert_eq!(wexel::encode_into_slice(value, &mut exact), Ok(expected.len()));
    assert_eq!(exact, expected);
    let mut longer = vec![0xaa; expected.len() + 5];
    assert_eq!(wexel::encode_into_slice(value, &mut longer), Ok(expected.len()));
    assert_eq!(longer[..expected.len()], expected);
    assert_eq!(longer[expected.len()..], [0xaa; 5]);

    // Into a writer.
    let mut written = Vec::new();
    assert_eq!(wexel::encode_into_std_write(value, &mut written), Ok(expected.len()));
    assert_eq!(written, expected);

    // From a reader, which is left at the first byte after the value.
    let with_tail = [&expected[..], &[9, 9]].concat();
    let mut reader = &with_tail[..];
    assert_eq!(&wexel::decode_from_std_read::<T, _>(&mut reader).unwrap(), value);
    assert_eq!(reader, [9, 9]);
    let mut reader = &with_tail[..];
    assert_eq!(
        &wexel::decode_from_std_read_with_context::<T, _, _>(&mut reader, ()).unwrap(),
        value
    );
    assert_eq!(
        wexel::decode_from_slice::<T>(&with_tail).unwrap(),
        (
            wexel::decode_from_std_read::<T, _>(&mut &expected[..]).unwrap(),
            expected.len()
        )
    );
}

#[test]
fn slices_writers_and_readers_give_the_same_bytes_and_values() {
    round_trip(&0x0102_0304u32);
    round_trip(&String::from("text"));
    round_trip(&vec![String::new(), String::from("ab")]);
    round_trip(&(1u8, Some('x'), [true, false]));
    round_trip(&vec![(); 3]);
    round_trip(&messages());
    round_trip(&Compat(messages()));
    round_trip(&Compat(std::collections::BTreeMap::from([(
        1u8,
        vec![String::from("v")],
    )])));
}

#[test]
fn a_slice_too_short_tells_the_length_needed() {
    let value = messages();
    let needed = wexel::encode_to_vec(&value).unwrap().len();
    for capacity in [0, 1, 7, needed / 2, needed - 1] {
        let mut output = vec![0xaa; capacity];
        assert_eq!(
            wexel::encode_into_slice(&value, &mut output),
            Err(EncodeError::OutputTooShort { needed, capacity }),
            "capacity {capacity}"
        );
    }
    // The serde path reports the same.
    let mut output = [0u8; 3];
    assert_eq!(
        wexel::encode_into_slice(&Compat(&value), &mut output),
        Err(EncodeError::OutputTooShort { needed, capacity: 3 })
    );
    // An error of the value itself comes first.
    assert_eq!(
        wexel::encode_into_slice(&Compat(UnknownLength), &mut output),
        Err(EncodeError::UnknownLength)
    );
}

/// A serde sequence that does not tell its length.
struct UnknownLength;

impl Serialize for UnknownLength {
    fn serialize<S: serde::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        use serde::ser::SerializeSeq;
        serializer.serialize_seq(None)?.end()
    }
}

/// A reader that hands out one byte per call and is interrupted before each,
/// then fails with `error` once its bytes are used up.
struct Trickle<'a> {
    bytes: &'a [u8],
    interrupt: bool,
    error: Option<io::ErrorKind>,
}

impl Read for Trickle<'_> {
    fn read(&mut self, buf: &mut [u8]) -> io::Result<usize> {
        self.interrupt = !self.interrupt;
        if self.interrupt {
            return Err(io::ErrorKind::Interrupted.into());
        }
        match (self.bytes.split_first(), self.error) {
            (Some((&first, rest)), _) if !buf.is_empty() => {
                buf[0] = first;
                self.bytes = rest;
                Ok(1)
            }
            (None, Some(kind)) => Err(io::Error::new(kind, "the line went down")),
            _ => Ok(0),
        }
    }
}

#[test]
fn readers_retry_interruptions_and_report_their_failures() {
    let bytes = wexel::encode_to_vec(&messages()).unwrap();
    let mut trickle = Trickle {
        bytes: &bytes,
        interrupt: false,
        error: None,
    };
    assert_eq!(
        wexel::decode_from_std_read::<Message, _>(&mut trickle).unwrap(),
        messages()
    );

    let cut = &bytes[..bytes.len() - 1];
    let mut failing = Trickle {
        bytes: cut,
        interrupt: false,
        error: Some(io::ErrorKind::ConnectionReset),
    };
    assert_eq!(
        wexel::decode_from_std_read::<Message, _>(&mut failing).unwrap_err(),
        DecodeError::Io {
            kind: io::ErrorKind::ConnectionReset,
            message: "the line went down".into()
        }
    );
    let error = DecodeError::Io {
        kind: io::ErrorKind::ConnectionReset,
        message: "the line went down".into(),
    };
    assert_eq!(error.to_string(), "reading failed: the line went down");
}

/// A writer that takes `room` bytes, then fails.
struct Full {
    room: usize,
}

impl Write for Full {
    fn write(&mut self, buf: &[u8]) -> io::Result<usize> {
        if self.room == 0 {
            return Err(io::Error::new(io::ErrorKind::StorageFull, "disk full"));
        }
        let n = buf.len().min(self.room);
        self.room -= n;
        Ok(n)
    }

    fn flush(&mut self) -> io::Result<()> {
        Ok(())
    }
}

#[test]
fn writers_report_their_failures() {
    let error = wexel::encode_into_std_write(&messages(), &mut Full { room: 10 }).unwrap_err();
    assert_eq!(
        error,
        EncodeError::Io {
            kind: io::ErrorKind::StorageFull,
            message: "disk full".into()
        }
    );
    assert_eq!(error.to_string(), "writing failed: disk full");
    assert_eq!(wexel::encode_into_std_write(&(), &mut Full { room: 0 }), Ok(0));
}

/// Decodes every proper prefix of `value`'s encoding as `T`, from a slice
/// and from a reader, and checks that each is `UnexpectedEnd`, counting at
/// least one and at most the bytes cut; from the cut `exact_from` on, exactly
/// the bytes cut.
fn every_cut_ends_early<T: Encode + Decode<()> + Debug>(what: &str, value: &T, exact_from: Option<usize>) {
    let bytes = wexel::encode_to_vec(value).unwrap();
    for cut in 0..bytes.len() {
        let input = &bytes[..cut];
        let from_slice = wexel::decode_from_slice::<T>(input).unwrap_err();
        let from_reader = wexel::decode_from_std_read::<T, _>(&mut &input[..]).unwrap_err();
        let DecodeError::UnexpectedEnd { additional } = from_slice else {
            panic!("{what} cut at {cut}: {from_slice:?}");
        };
        assert!(
            (1..=bytes.len() - cut).contains(&additional),
            "{what} cut at {cut}: {additional}"
        );
        if exact_from.is_some_and(|from| cut >= from) {
            assert_eq!(additional, bytes.len() - cut, "{what} cut at {cut}");
        }
        // A reader cannot check a length against what is left, so it
        // finds out at the first element past the end.
        assert!(
            matches!(from_reader, DecodeError::UnexpectedEnd { .. }),
            "{what} from a reader, cut at {cut}: {from_reader:?}"
        );
    }
}

#[test]
fn input_cut_anywhere_is_unexpected_end() {
    // Strings and byte strings: the count is exactly what was cut.
    // Strings and byte strings: past the length prefix, the count is exactly
    // what was cut.
    every_cut_ends_early("String", &String::from("hello, world"), Some(8));
    every_cut_ends_early("Compat<String>", &Compat(String::from("hello")), Some(8));
    every_cut_ends_early("(u64, String)", &(5u64, String::from("abc")), Some(16));
    // Sequences: a length past the bytes left is an early end as well.
    every_cut_ends_early("Vec<u8>", &vec![1u8, 2, 3, 4], Some(8));
    every_cut_ends_early("Vec<u64>", &vec![1u64, 2, 3], None);
    every_cut_ends_early("Vec<String>", &vec![String::from("a"), String::from("bcd")], None);
    every_cut_ends_early("Message", &messages(), None);
    every_cut_ends_early("Compat<Message>", &Compat(messages()), None);
    every_cut_ends_early("Compat<Vec<u16>>", &Compat(vec![1u16, 2, 3]), None);
}

#[test]
fn a_stream_of_values_ends_cleanly_between_two_and_fails_inside_one() {
    use wexel::io::ReaderDecoder;

    let records = vec![
        messages(),
        Message::Ping,
        Message::Text {
            from: "b".into(),
            body: "c".into(),
        },
    ];
    let mut log = Vec::new();
    for record in &records {
        wexel::encode_into_std_write(record, &mut log).unwrap();
    }
    let read: Result<Vec<Message>, _> = ReaderDecoder::new(&log[..], ()).values().collect();
    assert_eq!(read.unwrap(), records);
    let empty: Vec<Result<Message, DecodeError>> = ReaderDecoder::new(&[][..], ()).values().collect();
    assert!(empty.is_empty());

    // Cut anywhere inside the last record: the records before it, then the
    // error, then the end. Cut between records: the records before, no error.
    let last = wexel::encode_to_vec(records.last().unwrap()).unwrap().len();
    for cut in log.len() - last..=log.len() {
        let mut values = ReaderDecoder::new(&log[..cut], ()).values::<Message>();
        assert_eq!(values.next(), Some(Ok(records[0].clone())), "cut at {cut}");
        assert_eq!(values.next(), Some(Ok(records[1].clone())), "cut at {cut}");
        if cut == log.len() - last {
            assert_eq!(values.next(), None, "cut at {cut}");
        } else if cut < log.len() {
            assert!(
                matches!(values.next(), Some(Err(DecodeError::UnexpectedEnd { .. }))),
                "cut at {cut}"
            );
            assert_eq!(values.next(), None, "cut at {cut}");
        } else {
            assert_eq!(values.next(), Some(Ok(records[2].clone())));
            assert_eq!(values.next(), None);
        }
    }

    // A reader that fails between two values gives its error.
    let mut failing = Trickle {
        bytes: &log[..log.len() - last],
        interrupt: false,
        error: Some(io::ErrorKind::BrokenPipe),
    };
    let mut decoder = ReaderDecoder::new(&mut failing, ());
    assert_eq!(decoder.next_value::<Message>().unwrap(), Some(records[0].clone()));
    assert_eq!(decoder.next_value::<Message>().unwrap(), Some(records[1].clone()));
    assert_eq!(
        decoder.next_value::<Message>(),
        Err(DecodeError::Io {
            kind: io::ErrorKind::BrokenPipe,
            message: "the line went down".into()
        })
    );
    // The bytes read count each byte once, the one read ahead included.
    let mut decoder = ReaderDecoder::new(&log[..], ());
    decoder.next_value::<Message>().unwrap();
    assert_eq!(
        decoder.bytes_read(),
        log.len() - last - wexel::encode_to_vec(&Message::Ping).unwrap().len()
    );
}

#[test]
fn a_long_lived_reader_gives_each_value_the_whole_memory_limit() {
    use wexel::io::ReaderDecoder;
    use wexel::Limits;

    let value = "x".repeat(1000);
    let mut stream = Vec::new();
    for _ in 0..100 {
        wexel::encode_into_std_write(value.as_str(), &mut stream).unwrap();
    }
    let limits = Limits::new().with_max_memory(1500);
    let mut decoder = ReaderDecoder::with_limits(&stream[..], (), limits);
    for _ in 0..50 {
        assert_eq!(decoder.decode_value::<String>().unwrap(), value);
    }
    let rest: Result<Vec<String>, _> = decoder.values().collect();
    assert_eq!(rest.unwrap().len(), 50);

    // Through `Decode` the decoder counts every value against one limit.
    let mut decoder = ReaderDecoder::with_limits(&stream[..], (), limits);
    assert!(String::decode(&mut decoder).is_ok());
    assert_eq!(
        String::decode(&mut decoder),
        Err(DecodeError::MemoryLimitExceeded {
            needed: 2000,
            limit: 1500
        })
    );
}
