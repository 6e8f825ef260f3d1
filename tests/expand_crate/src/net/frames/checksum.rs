#[derive(Debug, PartialEq, wexel::Encode, wexel::Decode)]
pub struct Checksum(pub u32);
