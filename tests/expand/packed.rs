// Packed structs: each field is encoded from a copy in a block of its own,
// checked to be Copy, rather than through a reference that could be
// unaligned. Decoding builds the struct as for any other. A repr without
// `packed` changes nothing.
#[repr(C, packed)]
struct Header {
    tag: u8,
    #[wexel(with_serde)]
    len: u32,
}

#[repr(packed(2))]
struct Pair(u8, u64);

#[repr(packed)]
struct Empty {}

#[repr(align(8))]
struct Aligned(u8);

// A skipped field is not copied; a field with an encode function is handed
// to it as a reference to the copy.
#[repr(packed)]
struct Keyed {
    #[wexel(skip)]
    cache: u16,
    #[wexel(encode_with = "put")]
    value: u8,
}
