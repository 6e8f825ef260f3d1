use wexel_wide_tests::{sample, Wide};

#[test]
fn a_struct_of_two_thousand_fields_round_trips() {
    let value = sample();
    let bytes = wexel::encode_to_vec(&value).unwrap();
    let (decoded, read) = wexel::decode_from_slice::<Wide>(&bytes).unwrap();
    assert_eq!(read, bytes.len());
    // What it decoded encodes to the same bytes.
    assert_eq!(wexel::encode_to_vec(&decoded).unwrap(), bytes);
    assert_eq!(decoded.f0, "0");
    assert_eq!(decoded.f1999, ((1999 % 256) as u8, "1999".to_string()));
}
