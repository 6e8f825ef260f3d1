//! `encode_to_vec` starts from the size of the last value of the same type:
//! whatever it guesses, the bytes are those of every other entry point, and
//! the vector it hands out is never far larger than its value.

use wexel::config::{FixedWidth, Standard};

/// The capacity `encode_to_vec` may leave: room for a small message, or at
/// most four times the length.
fn capacity_bound(len: usize) -> usize {
    (4 * len).max(128)
}

#[test]
fn sizes_that_rise_and_fall_give_the_same_bytes_in_a_vector_not_far_larger() {
    // One type at a time, so that each guess comes from the value before.
    let lengths = [0, 3, 40, 600, 5000, 20, 70_000, 1, 300, 300, 100_000, 64, 2000];
    for len in lengths {
        let value: Vec<u64> = (0..len as u64).map(|n| n * 7919).collect();
        let bytes = wexel::encode_to_vec(&value).unwrap();
        let mut appended = Vec::new();
        wexel::encode_into_vec(&value, &mut appended).unwrap();
        assert_eq!(bytes, appended, "{len} elements");
        assert_eq!(bytes.len(), wexel::encoded_size(&value).unwrap(), "{len} elements");
        assert!(
            bytes.capacity() <= capacity_bound(bytes.len()),
            "{len} elements: capacity {} for {} bytes",
            bytes.capacity(),
            bytes.len()
        );

        let fixed = wexel::encode_to_vec_with_config(&value, FixedWidth).unwrap();
        let mut appended = Vec::new();
        wexel::encode_into_vec_with_config(&value, &mut appended, FixedWidth).unwrap();
        assert_eq!(fixed, appended, "{len} elements, fixed width");
        assert!(
            fixed.capacity() <= capacity_bound(fixed.len()),
            "{len} elements, fixed width"
        );
    }
}

#[test]
fn a_value_far_smaller_in_bytes_than_in_memory_is_not_handed_out_in_its_memory_size() {
    // 64 KiB in memory, 4 KiB encoded.
    let value = [0u128; 4096];
    let bytes = wexel::encode_to_vec_with_config(&value, Standard).unwrap();
    assert_eq!(bytes, vec![0; 4096]);
    assert!(
        bytes.capacity() <= capacity_bound(bytes.len()),
        "capacity {}",
        bytes.capacity()
    );
}

#[test]
fn types_of_different_sizes_keep_their_own_guesses_and_bytes() {
    #[derive(wexel::Encode)]
    struct Small(u8);
    #[derive(wexel::Encode)]
    struct Large(Vec<String>);

    let large = Large((0..200).map(|n| format!("entry {n}")).collect());
    for _ in 0..3 {
        let small = wexel::encode_to_vec(&Small(5)).unwrap();
        assert_eq!(small, [5]);
        assert!(small.capacity() <= 128);
        let bytes = wexel::encode_to_vec(&large).unwrap();
        assert_eq!(bytes.len(), wexel::encoded_size(&large).unwrap());
        assert!(bytes.capacity() <= capacity_bound(bytes.len()));
    }
}
