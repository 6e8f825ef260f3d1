// The code made for a field setting is reported at the setting's string or
// at the field, not at the derive: a field function of the wrong
// signature, a skipped field whose type has no Default, a try_from whose
// error is not Display, an into type that is not Clone, a `default`
// function of the wrong type, a `with` module's function of the wrong
// signature.
use wexel::de::Decoder;
use wexel::enc::Encoder;
use wexel::error::{DecodeError, EncodeError};

fn takes_a_u16<E: Encoder>(_: &u16, _: &mut E) -> Result<(), EncodeError> {
    Ok(())
}

fn gives_a_u16<D: Decoder>(_: &mut D) -> Result<u16, DecodeError> {
    Ok(0)
}

#[derive(wexel::Encode)]
struct WrongEncodeFunction(#[wexel(encode_with = "takes_a_u16")] u8);

#[derive(wexel::Decode)]
struct WrongDecodeFunction(#[wexel(decode_with = "gives_a_u16")] u8);

struct NoDefault;

#[derive(wexel::Decode)]
struct SkippedWithoutDefault {
    #[wexel(skip)]
    a: NoDefault,
}

struct NotDisplay;

#[derive(wexel::Decode)]
#[wexel(try_from = "u8")]
struct Checked(u8);

impl TryFrom<u8> for Checked {
    type Error = NotDisplay;
    fn try_from(value: u8) -> Result<Self, NotDisplay> {
        Ok(Checked(value))
    }
}

#[derive(wexel::Encode)]
#[wexel(into = "u8")]
struct NotClone(u8);

impl From<NotClone> for u8 {
    fn from(value: NotClone) -> u8 {
        value.0
    }
}

fn a_u16() -> u16 {
    0
}

#[derive(wexel::Decode)]
struct WrongDefault(#[wexel(skip, default = "a_u16")] u8);

mod wrong_module {
    use wexel::enc::Encoder;
    use wexel::error::EncodeError;

    pub fn encode<E: Encoder>(_: &u16, _: &mut E) -> Result<(), EncodeError> {
        Ok(())
    }
}

#[derive(wexel::Encode)]
struct WrongModule(#[wexel(with = "wrong_module")] u8);

fn main() {}
