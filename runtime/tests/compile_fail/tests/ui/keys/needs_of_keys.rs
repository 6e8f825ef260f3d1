// What the keys ask of the types, reported by the compiler: a skipped
// field's type must be Default, a try_from error Display, an into type
// needs Clone; a field function and a conversion type must exist (reported
// at their string).
#[derive(Debug)]
struct NoDefault;

#[derive(wexel::Decode)]
struct SkippedNeedsDefault {
    #[wexel(skip)]
    a: NoDefault,
}

struct Wire(u8);

impl wexel::Encode for Wire {
    fn encode<E: wexel::enc::Encoder>(&self, encoder: &mut E) -> Result<(), wexel::error::EncodeError> {
        wexel::Encode::encode(&self.0, encoder)
    }
}

impl<C> wexel::Decode<C> for Wire {
    fn decode<D: wexel::de::Decoder<Context = C>>(decoder: &mut D) -> Result<Self, wexel::error::DecodeError> {
        u8::decode(decoder).map(Wire)
    }
}

impl<'de, C> wexel::BorrowDecode<'de, C> for Wire {
    fn borrow_decode<D: wexel::de::BorrowDecoder<'de, Context = C>>(decoder: &mut D) -> Result<Self, wexel::error::DecodeError> {
        u8::decode(decoder).map(Wire)
    }
}

struct NotDisplay;

#[derive(wexel::Decode)]
#[wexel(try_from = "Wire")]
struct Checked(u8);

impl TryFrom<Wire> for Checked {
    type Error = NotDisplay;
    fn try_from(wire: Wire) -> Result<Self, NotDisplay> {
        Ok(Checked(wire.0))
    }
}

#[derive(wexel::Encode)]
#[wexel(into = "Wire")]
struct NotClone(u8);

impl From<NotClone> for Wire {
    fn from(value: NotClone) -> Wire {
        Wire(value.0)
    }
}

#[derive(wexel::Encode)]
struct MissingFunction(#[wexel(encode_with = "no_such_function")] u8);

#[derive(wexel::Decode)]
#[wexel(from = "MissingType")]
struct MissingConversion(u8);

use wexel::Decode;

fn main() {}
