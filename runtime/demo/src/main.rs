//! A tour of the derives: a few everyday types, each encoded, printed as hex,
//! decoded back and compared with the original. Exits with status 1 when a
//! value does not come back equal.

use std::fmt::Debug;
use std::process::ExitCode;

use serde::{Deserialize, Serialize};
use wexel::{BorrowDecode, Decode, Encode};

/// A struct with nested containers: a vector of structs, options, strings.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Order {
    id: u64,
    customer: String,
    lines: Vec<Line>,
    note: Option<String>,
    shipped: bool,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Line {
    sku: String,
    quantity: u16,
    discount: Option<u8>,
}

/// A tuple struct.
#[derive(Encode, Decode, Debug, PartialEq, Clone, Copy)]
struct Rgb(u8, u8, u8);

/// A generic struct; the derives bound `T` by the trait they implement.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Sample<T> {
    channel: u8,
    readings: Vec<T>,
}

/// An enum with unit, tuple and struct variants: the variant's position is
/// written as a u32, then its fields.
#[derive(Encode, Decode, Debug, PartialEq)]
enum Shape {
    Empty,
    Circle(f32),
    Rect { width: u32, height: u32, fill: Rgb },
}

/// A struct that borrows its text and bytes from the input instead of
/// copying them.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct Frame<'a> {
    topic: &'a str,
    payload: &'a [u8],
}

/// A type with serde's traits only, carried in a field marked `with_serde`.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Timestamp {
    secs: u64,
    nanos: u32,
}

#[derive(Encode, Decode, Debug, PartialEq)]
struct Event {
    name: String,
    #[wexel(with_serde)]
    at: Timestamp,
}

/// Bytes as hex, 16 to a line, the lines after the first indented by
/// `indent` spaces.
fn hex(bytes: &[u8], indent: usize) -> String {
    let lines: Vec<String> = bytes
        .chunks(16)
        .map(|chunk| chunk.iter().map(|b| format!("{b:02x}")).collect::<Vec<_>>().join(" "))
        .collect();
    if lines.is_empty() {
        return "(none)".into();
    }
    lines.join(&format!("\n{}", " ".repeat(indent)))
}

/// Prints one round trip and says whether the value came back equal.
fn report<T: Debug + PartialEq>(title: &str, value: &T, bytes: &[u8], decoded: &T, read: usize) -> bool {
    let equal = decoded == value && read == bytes.len();
    println!("{title}");
    println!("  value:   {value:?}");
    println!("  bytes:   {} bytes", bytes.len());
    println!("           {}", hex(bytes, 11));
    println!("  decoded: {decoded:?}");
    println!("  equal:   {}", if equal { "yes" } else { "NO" });
    equal
}

/// Encodes `value`, decodes it with `Decode` and reports the round trip.
fn show<T: Encode + Decode<()> + Debug + PartialEq>(title: &str, value: &T) -> Result<bool, String> {
    let bytes = wexel::encode_to_vec(value).map_err(|e| format!("{title}: encode: {e}"))?;
    let (decoded, read) = wexel::decode_from_slice::<T>(&bytes).map_err(|e| format!("{title}: decode: {e}"))?;
    let equal = report(title, value, &bytes, &decoded, read);
    println!();
    Ok(equal)
}

fn run() -> Result<bool, String> {
    let mut all_equal = true;

    let order = Order {
        id: 1042,
        customer: "Ada".into(),
        lines: vec![
            Line {
                sku: "PEN-01".into(),
                quantity: 3,
                discount: None,
            },
            Line {
                sku: "INK-7".into(),
                quantity: 1,
                discount: Some(10),
            },
        ],
        note: Some("leave at the door".into()),
        shipped: false,
    };
    all_equal &= show("Order: a struct with nested Vec, Option and String", &order)?;

    all_equal &= show("Rgb: a tuple struct", &Rgb(255, 128, 0))?;

    let sample = Sample {
        channel: 2,
        readings: vec![-1i16, 0, 300],
    };
    all_equal &= show("Sample<i16>: a generic struct", &sample)?;

    all_equal &= show("Shape::Empty: an enum's unit variant", &Shape::Empty)?;
    all_equal &= show("Shape::Circle: a tuple variant", &Shape::Circle(1.5))?;
    all_equal &= show(
        "Shape::Rect: a struct variant",
        &Shape::Rect {
            width: 3,
            height: 4,
            fill: Rgb(0, 0, 255),
        },
    )?;

    let event = Event {
        name: "boot".into(),
        at: Timestamp {
            secs: 1_700_000_000,
            nanos: 5,
        },
    };
    all_equal &= show("Event: a serde-only field through `with_serde`", &event)?;

    // BorrowDecode: the decoded frame points into `bytes`, nothing is copied.
    let frame = Frame {
        topic: "sensors/7",
        payload: &[0xde, 0xad, 0xbe, 0xef],
    };
    let title = "Frame<'a>: borrowed &str and &[u8] fields through BorrowDecode";
    let bytes = wexel::encode_to_vec(&frame).map_err(|e| format!("{title}: encode: {e}"))?;
    let (decoded, read) =
        wexel::borrow_decode_from_slice::<Frame<'_>>(&bytes).map_err(|e| format!("{title}: decode: {e}"))?;
    all_equal &= report(title, &frame, &bytes, &decoded, read);
    let input = bytes.as_ptr_range();
    let borrowed = input.contains(&decoded.topic.as_ptr()) && input.contains(&decoded.payload.as_ptr());
    println!(
        "  borrowed: {} (the decoded topic and payload point into the bytes)",
        if borrowed { "yes" } else { "NO" }
    );
    println!();
    all_equal &= borrowed;

    // Bad input is an error, never a panic.
    let truncated = &wexel::encode_to_vec(&order).map_err(|e| format!("Order: encode: {e}"))?[..10];
    match wexel::decode_from_slice::<Order>(truncated) {
        Err(error) => println!("Order from its first 10 bytes only: {error}"),
        Ok(value) => {
            println!("Order from its first 10 bytes only decoded, unexpectedly: {value:?}");
            all_equal = false;
        }
    }
    Ok(all_equal)
}

fn main() -> ExitCode {
    match run() {
        Ok(true) => {
            println!("\nevery value came back equal");
            ExitCode::SUCCESS
        }
        Ok(false) => {
            println!("\nsome value did not come back equal");
            ExitCode::FAILURE
        }
        Err(message) => {
            eprintln!("wexel-demo: {message}");
            ExitCode::FAILURE
        }
    }
}

#[cfg(test)]
mod tests {
    /// The tour itself, so that the workspace's tests keep it working.
    #[test]
    fn every_value_comes_back_equal() {
        assert_eq!(super::run(), Ok(true));
    }
}
