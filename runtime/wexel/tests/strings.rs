//! Strings read from a slice, whose bytes the decoder holds, against the
//! same bytes read from a reader, which hands them over one `read` at a
//! time: the same text or the same error for every byte string, valid or
//! not, short or long, whole or cut, in every configuration.

use std::fmt::Debug;

use wexel::config::{BigEndian, ConfigType, FixedWidth, Standard};
use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode, Limits};

/// The byte after each string, which must decode as itself: a string that
/// took a byte too many or too few would shift it.
const TRAILER: u8 = 0x2a;

/// Byte strings of every length around the short ones, ASCII or not, and
/// every kind of invalid UTF-8 at the start, the middle and the end.
fn texts() -> Vec<Vec<u8>> {
    let mut texts = Vec::new();
    let pieces: [&[u8]; 12] = [
        "é".as_bytes(),
        "€".as_bytes(),
        "😀".as_bytes(),
        b"\x7f",
        // A lone continuation byte, a lead byte without its continuation,
        // an overlong form, a surrogate, a code point past U+10FFFF, bytes
        // that never occur in UTF-8, and a form cut before its last byte.
        b"\x80",
        b"\xc3",
        b"\xc0\x80",
        b"\xed\xa0\x80",
        b"\xf4\x90\x80\x80",
        b"\xff",
        b"\xfe",
        b"\xe2\x82",
    ];
    for len in 0..=20 {
        let ascii: Vec<u8> = (0..len).map(|i| b'a' + (i % 26) as u8).collect();
        texts.push(ascii.clone());
        for piece in pieces {
            for at in [0, len / 2, len] {
                let mut text = ascii.clone();
                text.splice(at..at, piece.iter().copied());
                texts.push(text);
            }
        }
    }
    texts.push(vec![0; 8]);
    texts.push(b"node-00\x80".to_vec());
    texts.push("ascii then ünïcödé, and longer than a few words".into());
    texts
}

/// `len` in the configuration of `C`, as a length prefix.
fn len_prefix<C: ConfigType + Default>(len: usize) -> Vec<u8> {
    wexel::encode_to_vec_with_config(&(len as u64), C::default()).unwrap()
}

/// A reader that hands over at most `step` bytes per `read`.
struct Trickle<'a> {
    bytes: &'a [u8],
    step: usize,
}

impl std::io::Read for Trickle<'_> {
    fn read(&mut self, buf: &mut [u8]) -> std::io::Result<usize> {
        let n = buf.len().min(self.step).min(self.bytes.len());
        buf[..n].copy_from_slice(&self.bytes[..n]);
        self.bytes = &self.bytes[n..];
        Ok(n)
    }
}

fn from_slice<T: Decode<()>, C: ConfigType + Default>(bytes: &[u8]) -> Result<(T, usize), DecodeError> {
    wexel::decode_from_slice_with_config(bytes, (), Limits::new(), C::default())
}

fn from_reader<T: Decode<()>, C: ConfigType + Default>(bytes: &[u8], step: usize) -> Result<T, DecodeError> {
    let mut reader = Trickle { bytes, step };
    wexel::decode_from_std_read_with_config(&mut reader, (), Limits::new(), C::default())
}

fn borrowed<'de, T: BorrowDecode<'de, ()>, C: ConfigType + Default>(
    bytes: &'de [u8],
) -> Result<(T, usize), DecodeError> {
    wexel::borrow_decode_from_slice_with_config(bytes, (), Limits::new(), C::default())
}

/// Checks every text in the configuration `C`.
fn texts_in<C: ConfigType + Default + Debug>() {
    for text in texts() {
        let prefix = len_prefix::<C>(text.len());
        let input = [&prefix[..], &text, &[TRAILER]].concat();
        let what = format!("{text:x?} in {:?}", C::default());
        let expected = match String::from_utf8(text.clone()) {
            Ok(string) => Ok(((string, TRAILER), input.len())),
            Err(error) => Err(DecodeError::InvalidUtf8(error.utf8_error())),
        };
        assert_eq!(from_slice::<(String, u8), C>(&input), expected, "{what}");
        for step in [1, 3, 64] {
            let read = from_reader::<(String, u8), C>(&input, step);
            assert_eq!(
                read,
                expected.clone().map(|(value, _)| value),
                "{what}, {step} bytes a read"
            );
        }
        let as_str =
            borrowed::<(&str, u8), C>(&input).map(|((text, trailer), used)| ((text.to_owned(), trailer), used));
        assert_eq!(as_str, expected, "{what} as a &str");

        // Cut inside the text: the bytes missing, from a slice and from a
        // reader alike.
        for cut in prefix.len()..prefix.len() + text.len() {
            let missing = Err(DecodeError::UnexpectedEnd {
                additional: prefix.len() + text.len() - cut,
            });
            assert_eq!(
                from_slice::<String, C>(&input[..cut]).map(|(text, _)| text),
                missing,
                "{what} cut at {cut}"
            );
            assert_eq!(
                from_reader::<String, C>(&input[..cut], 3),
                missing,
                "{what} cut at {cut}, read"
            );
        }
    }
}

#[test]
fn strings_read_from_a_slice_and_from_a_reader_agree() {
    texts_in::<Standard>();
    texts_in::<FixedWidth>();
    texts_in::<BigEndian>();
}

#[test]
fn strings_in_a_sequence_each_take_their_own_bytes() {
    // Short and long, ASCII and not, one after the other: each is read from
    // where the one before it ended.
    let texts: Vec<String> = [
        "",
        "a",
        "node-00",
        "10.0.0.10",
        "zone",
        "z0",
        "héllo",
        "12345678",
        "123456789",
    ]
    .into_iter()
    .map(String::from)
    .collect();
    let bytes = wexel::encode_to_vec(&texts).unwrap();
    assert_eq!(
        wexel::decode_from_slice::<Vec<String>>(&bytes).unwrap(),
        (texts.clone(), bytes.len())
    );
    assert_eq!(
        wexel::decode_from_std_read::<Vec<String>, _>(&mut &bytes[..]).unwrap(),
        texts
    );
}
