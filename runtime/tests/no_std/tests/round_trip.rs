//! The no_std library's types round-trip, and their bytes are those of the
//! runtime's documented layout.

use std::borrow::Cow;
use std::collections::{BTreeMap, BTreeSet, VecDeque};
use std::num::NonZero;
use std::time::Duration;

use wexel_contract_tests::borrow_round_trip;
use wexel_contract_tests::check::{round_trip, Wire};
use wexel_no_std_tests::{decode_header, decode_view, encode_header, Header, Message, Named, Tagged, View};

fn header() -> Header {
    Header {
        id: NonZero::new(7).unwrap(),
        name: "node".into(),
        timeout: Duration::from_millis(1500),
        peers: BTreeMap::from([
            ("a".into(), ([10, 0, 0, 1], 80).into()),
            ("b".into(), ([0u16; 8], 443).into()),
        ]),
        tags: BTreeSet::from([3, 1]),
        window: 10..20,
        queue: VecDeque::from([
            Message::Ping,
            Message::Data(Box::new([1, 2])),
            Message::Failure {
                code: 404,
                text: "gone".into(),
            },
            Message::Nested(Some(Box::new(Message::Nested(None)))),
            Message::Outcome(Err("no".into())),
        ]),
    }
}

#[test]
fn header_round_trips_through_the_no_std_library() {
    let header = header();
    let bytes = round_trip(&header);
    assert_eq!(encode_header(&header).unwrap(), bytes.standard);
    assert_eq!(decode_header(&bytes).unwrap(), (header, bytes.len()));
    // The id, then the name, then the timeout, in each configuration.
    let nanos = 500_000_000u32;
    assert_eq!(
        bytes.standard[..12],
        [&[7, 4][..], b"node", &[1, 0xfa], &nanos.to_le_bytes()].concat()
    );
    assert_eq!(bytes.fixed[..4], [7, 0, 0, 0]);
    assert_eq!(bytes.fixed[4..16], [&Wire::Fixed.len(4)[..], b"node"].concat());
    assert_eq!(
        bytes.fixed[16..28],
        [&1u64.to_le_bytes()[..], &nanos.to_le_bytes()].concat()
    );
}

#[test]
fn a_zero_id_is_refused() {
    let mut bytes = encode_header(&header()).unwrap();
    bytes[0] = 0;
    assert_eq!(
        decode_header(&bytes).unwrap_err(),
        wexel::error::DecodeError::UnexpectedZero {
            type_name: "NonZero<u32>"
        }
    );
}

#[test]
fn generic_and_borrowing_types_round_trip() {
    round_trip(&Tagged {
        tag: 1,
        value: Message::Outcome(Ok(2)),
    });
    round_trip(&Tagged {
        tag: 2,
        value: BTreeSet::from([Tagged { tag: 3, value: 'x' }]),
    });

    let view = View {
        name: "n",
        label: Cow::Borrowed("label"),
        body: Cow::Owned(vec![1, 2, 3]),
        parts: vec!["p", "q"],
    };
    let bytes = borrow_round_trip!(&view);
    let (decoded, _) = decode_view(&bytes).unwrap();
    assert!(
        matches!(decoded.body, Cow::Borrowed(_)),
        "the body borrows from the input"
    );

    let named = Named {
        name: Cow::Borrowed("n"),
        aliases: vec![Cow::Owned("a".into())],
    };
    let bytes = borrow_round_trip!(&named);
    let (decoded, _) = wexel::borrow_decode_from_slice::<Named<'_>>(&bytes).unwrap();
    assert!(matches!(decoded.aliases[0], Cow::Borrowed("a")));
    let (decoded, _) = wexel::decode_from_slice::<Named<'static>>(&bytes).unwrap();
    assert_eq!(decoded, named);
    assert!(matches!(decoded.name, Cow::Owned(_)));
}
