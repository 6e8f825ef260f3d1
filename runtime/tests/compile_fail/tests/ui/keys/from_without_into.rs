// A type that derives Encode and decodes through `from` or `try_from` must
// say `into` too: Encode would write its own fields, which Decode does not
// read back.
#[derive(wexel::Encode, wexel::Decode)]
#[wexel(from = "u8")]
struct Level(u8);

impl From<u8> for Level {
    fn from(value: u8) -> Self {
        Level(value)
    }
}

#[derive(wexel::Encode, wexel::Decode)]
#[wexel(try_from = "u16")]
struct Port(u16);

impl TryFrom<u16> for Port {
    type Error = &'static str;
    fn try_from(value: u16) -> Result<Self, Self::Error> {
        Ok(Port(value))
    }
}

fn main() {}
