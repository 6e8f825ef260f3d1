//! Struct shapes: unit, empty, tuple and named structs, raw identifiers, and
//! the bytes they encode to (the fields in declaration order, nothing else).

use wexel::error::DecodeError;
use wexel::{BorrowDecode, Decode, Encode};
use wexel_contract_tests::check::{concat, encode_both, expect, round_trip, Wire};

#[derive(Encode, Decode, Debug, PartialEq)]
struct Unit;

#[derive(Encode, Decode, Debug, PartialEq)]
struct EmptyBraces {}

#[derive(Encode, Decode, Debug, PartialEq)]
struct EmptyParens();

/// A tuple struct whose fields differ in width, so that a swapped or skipped
/// field shows in the bytes.
#[derive(Encode, Decode, Debug, PartialEq)]
pub struct Rgb(pub u8, u16, pub(crate) u32);

/// A file header: fixed-width fields, then a length-prefixed name.
#[derive(Encode, Decode, Debug, PartialEq)]
pub struct Header {
    pub magic: u32,
    version: u16,
    pub(crate) flags: u8,
    name: String,
}

/// Nesting: derived structs inside std containers inside a derived struct.
#[derive(Encode, Decode, Debug, PartialEq)]
struct Document {
    header: Header,
    colors: Vec<Rgb>,
    parent: Option<Box<Document>>,
    pair: (Unit, EmptyParens, i8),
}

/// Raw identifiers as field names; the type name is a raw identifier too.
#[derive(Encode, Decode, Debug, PartialEq)]
#[allow(non_camel_case_types)]
struct r#struct {
    r#type: u8,
    r#match: u16,
    r#fn: Vec<u8>,
}

/// Attributes of other tools and doc comments around the fields are passed over.
#[derive(Encode, Decode, Debug, PartialEq, Clone, Default)]
#[repr(C)]
struct Annotated {
    /// The first field.
    #[allow(unused)]
    first: u8,
    #[doc = "The second field."]
    second: u8,
}

/// Only `BorrowDecode` is derived: the struct decodes through
/// `borrow_decode_from_slice`, and owned fields are read the same way.
#[derive(Encode, BorrowDecode, Debug, PartialEq)]
struct BorrowOnly {
    a: u16,
    b: String,
}

#[test]
fn fields_are_written_in_declaration_order_without_framing() {
    let header = Header {
        magic: 0x5745_584c,
        version: 0x0102,
        flags: 0x80,
        name: "hd".into(),
    };
    let header_bytes = expect(|w| concat(&[&w.u32(0x5745_584c), &w.u16(0x0102), &[0x80], &w.len(2), b"hd"]));
    assert_eq!(header_bytes.fixed[..7], [0x4c, 0x58, 0x45, 0x57, 0x02, 0x01, 0x80]);
    assert_eq!(round_trip(&header), header_bytes);
    assert_eq!(
        round_trip(&Rgb(1, 0x0302, 0x0706_0504)),
        expect(|w| concat(&[&[1], &w.u16(0x0302), &w.u32(0x0706_0504)])),
        "tuple fields in order, each in its own width"
    );

    let document = Document {
        header,
        colors: vec![Rgb(9, 0, 0), Rgb(0, 0, 9)],
        parent: Some(Box::new(Document {
            header: Header {
                magic: 0,
                version: 0,
                flags: 0,
                name: String::new(),
            },
            colors: vec![],
            parent: None,
            pair: (Unit, EmptyParens(), 0),
        })),
        pair: (Unit, EmptyParens(), -1),
    };
    let inner = expect(|w| concat(&[&w.u32(0), &w.u16(0), &[0], &w.len(0), &w.len(0), &[0], &[0]]));
    let rgb = |w: Wire, r: u8, g: u16, b: u32| concat(&[&[r], &w.u16(g), &w.u32(b)]);
    let expected = expect(|w| {
        concat(&[
            header_bytes.of(w),
            &w.len(2),
            &rgb(w, 9, 0, 0),
            &rgb(w, 0, 0, 9),
            &[1],
            inner.of(w),
            &[0xff],
        ])
    });
    assert_eq!(round_trip(&document), expected);
}

#[test]
fn structs_without_fields_take_no_bytes() {
    assert_eq!(round_trip(&Unit), Vec::<u8>::new());
    assert_eq!(round_trip(&EmptyBraces {}), Vec::<u8>::new());
    assert_eq!(round_trip(&EmptyParens()), Vec::<u8>::new());
    // Decoding reads nothing, so bytes after the value are left alone.
    assert_eq!(wexel::decode_from_slice::<Unit>(&[1, 2]).unwrap(), (Unit, 0));
}

#[test]
fn raw_identifiers_and_other_attributes() {
    let value = r#struct {
        r#type: 1,
        r#match: 0x0302,
        r#fn: vec![4],
    };
    assert_eq!(
        round_trip(&value),
        expect(|w| concat(&[&[1], &w.u16(0x0302), &w.len(1), &[4]]))
    );
    assert_eq!(round_trip(&Annotated { first: 5, second: 6 }), vec![5, 6]);
}

#[test]
fn a_borrow_decode_derive_alone() {
    let value = BorrowOnly {
        a: 7,
        b: "seven".into(),
    };
    let bytes = encode_both(&value);
    assert_eq!(bytes, expect(|w| concat(&[&w.u16(7), &w.len(5), b"seven"])));
    wexel_contract_tests::check::check_borrow_decode(&value, &bytes);
}

#[test]
fn field_errors_pass_through_unchanged() {
    // The error of the failing field is the struct's error, unwrapped.
    for w in Wire::BOTH {
        // Cut one byte short of the u16, then of the u32.
        let cut = |bytes: Vec<u8>| bytes[..bytes.len() - 1].to_vec();
        let cases = [
            cut(concat(&[&[1], &w.u16(0x0302)])),
            cut(concat(&[&[1], &w.u16(0x0302), &w.u32(0x0706_0504)])),
        ];
        for bytes in &cases {
            let expected = DecodeError::UnexpectedEnd { additional: 1 };
            assert_eq!(w.decode::<Rgb>(bytes).unwrap_err(), expected, "{bytes:?} in {w:?}");
            assert_eq!(
                w.borrow_decode::<Rgb>(bytes).unwrap_err(),
                expected,
                "{bytes:?} in {w:?}"
            );
        }
        let header_start = concat(&[&w.u32(0), &w.u16(0), &[0]]);
        let bad_name = concat(&[&header_start, &w.len(1), &[0xff]]);
        assert!(matches!(
            w.decode::<Header>(&bad_name),
            Err(DecodeError::InvalidUtf8(_))
        ));
        let bad_option = concat(&[&header_start, &w.len(0), &w.len(0), &[2]]);
        assert_eq!(
            w.decode::<Document>(&concat(&[&bad_option, &[0]])).unwrap_err(),
            DecodeError::InvalidOptionTag(2)
        );
    }
}
