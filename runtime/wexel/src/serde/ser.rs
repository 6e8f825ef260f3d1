//! A serde `Serializer` that writes the serde data model in the wexel format.

use ::serde::ser::{self, Serialize};

use crate::enc::{encode_len, Encode, Encoder};
use crate::error::EncodeError;

/// Serializes one value into an [`Encoder`].
pub(crate) struct SerdeEncoder<'a, E: Encoder> {
    encoder: &'a mut E,
}

impl<'a, E: Encoder> SerdeEncoder<'a, E> {
    pub(crate) fn new(encoder: &'a mut E) -> Self {
        Self { encoder }
    }
}

/// Serializes the parts of a compound value. For sequences and maps it counts
/// the elements against the announced length, which is already written.
pub(crate) struct Compound<'a, E: Encoder> {
    encoder: &'a mut E,
    announced: Option<usize>,
    count: usize,
}

impl<'a, E: Encoder> Compound<'a, E> {
    fn fixed(encoder: &'a mut E) -> Self {
        Self {
            encoder,
            announced: None,
            count: 0,
        }
    }

    /// Writes the length prefix of a sequence or map; the format needs it up front.
    fn counted(encoder: &'a mut E, len: Option<usize>) -> Result<Self, EncodeError> {
        let len = len.ok_or(EncodeError::UnknownLength)?;
        encode_len(len, encoder)?;
        Ok(Self {
            encoder,
            announced: Some(len),
            count: 0,
        })
    }

    fn element<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        self.count += 1;
        value.serialize(SerdeEncoder::new(&mut *self.encoder))
    }

    fn finish(self) -> Result<(), EncodeError> {
        match self.announced {
            Some(expected) if expected != self.count => Err(EncodeError::LengthMismatch {
                expected,
                actual: self.count,
            }),
            _ => Ok(()),
        }
    }
}

macro_rules! serialize_through_encode {
    ($($method:ident($ty:ty)),* $(,)?) => {$(
        fn $method(self, value: $ty) -> Result<(), EncodeError> {
            value.encode(self.encoder)
        }
    )*};
}

impl<'a, E: Encoder> ser::Serializer for SerdeEncoder<'a, E> {
    type Ok = ();
    type Error = EncodeError;
    type SerializeSeq = Compound<'a, E>;
    type SerializeTuple = Compound<'a, E>;
    type SerializeTupleStruct = Compound<'a, E>;
    type SerializeTupleVariant = Compound<'a, E>;
    type SerializeMap = Compound<'a, E>;
    type SerializeStruct = Compound<'a, E>;
    type SerializeStructVariant = Compound<'a, E>;

    serialize_through_encode! {
        serialize_bool(bool),
        serialize_i8(i8),
        serialize_i16(i16),
        serialize_i32(i32),
        serialize_i64(i64),
        serialize_i128(i128),
        serialize_u8(u8),
        serialize_u16(u16),
        serialize_u32(u32),
        serialize_u64(u64),
        serialize_u128(u128),
        serialize_f32(f32),
        serialize_f64(f64),
        serialize_char(char),
        serialize_str(&str),
    }

    fn serialize_bytes(self, value: &[u8]) -> Result<(), EncodeError> {
        encode_len(value.len(), self.encoder)?;
        self.encoder.write(value)
    }

    fn serialize_none(self) -> Result<(), EncodeError> {
        self.encoder.write(&[0])
    }

    fn serialize_some<T: Serialize + ?Sized>(self, value: &T) -> Result<(), EncodeError> {
        self.encoder.write(&[1])?;
        value.serialize(self)
    }

    fn serialize_unit(self) -> Result<(), EncodeError> {
        Ok(())
    }

    fn serialize_unit_struct(self, _name: &'static str) -> Result<(), EncodeError> {
        Ok(())
    }

    fn serialize_unit_variant(
        self,
        _name: &'static str,
        index: u32,
        _variant: &'static str,
    ) -> Result<(), EncodeError> {
        index.encode(self.encoder)
    }

    fn serialize_newtype_struct<T: Serialize + ?Sized>(
        self,
        _name: &'static str,
        value: &T,
    ) -> Result<(), EncodeError> {
        value.serialize(self)
    }

    fn serialize_newtype_variant<T: Serialize + ?Sized>(
        self,
        _name: &'static str,
        index: u32,
        _variant: &'static str,
        value: &T,
    ) -> Result<(), EncodeError> {
        index.encode(self.encoder)?;
        value.serialize(self)
    }

    fn serialize_seq(self, len: Option<usize>) -> Result<Compound<'a, E>, EncodeError> {
        Compound::counted(self.encoder, len)
    }

    fn serialize_tuple(self, _len: usize) -> Result<Compound<'a, E>, EncodeError> {
        Ok(Compound::fixed(self.encoder))
    }

    fn serialize_tuple_struct(self, _name: &'static str, _len: usize) -> Result<Compound<'a, E>, EncodeError> {
        Ok(Compound::fixed(self.encoder))
    }

    fn serialize_tuple_variant(
        self,
        _name: &'static str,
        index: u32,
        _variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a, E>, EncodeError> {
        index.encode(self.encoder)?;
        Ok(Compound::fixed(self.encoder))
    }

    fn serialize_map(self, len: Option<usize>) -> Result<Compound<'a, E>, EncodeError> {
        Compound::counted(self.encoder, len)
    }

    fn serialize_struct(self, _name: &'static str, _len: usize) -> Result<Compound<'a, E>, EncodeError> {
        Ok(Compound::fixed(self.encoder))
    }

    fn serialize_struct_variant(
        self,
        _name: &'static str,
        index: u32,
        _variant: &'static str,
        _len: usize,
    ) -> Result<Compound<'a, E>, EncodeError> {
        index.encode(self.encoder)?;
        Ok(Compound::fixed(self.encoder))
    }

    fn is_human_readable(&self) -> bool {
        false
    }
}

impl<'a, E: Encoder> ser::SerializeSeq for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_element<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeTuple for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_element<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeTupleStruct for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_field<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeTupleVariant for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_field<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeMap for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_key<T: Serialize + ?Sized>(&mut self, key: &T) -> Result<(), EncodeError> {
        // One entry is counted per key; values are not counted again.
        self.element(key)
    }

    fn serialize_value<T: Serialize + ?Sized>(&mut self, value: &T) -> Result<(), EncodeError> {
        value.serialize(SerdeEncoder::new(&mut *self.encoder))
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeStruct for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_field<T: Serialize + ?Sized>(&mut self, _key: &'static str, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn skip_field(&mut self, key: &'static str) -> Result<(), EncodeError> {
        Err(EncodeError::SkippedField { name: key })
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}

impl<'a, E: Encoder> ser::SerializeStructVariant for Compound<'a, E> {
    type Ok = ();
    type Error = EncodeError;

    fn serialize_field<T: Serialize + ?Sized>(&mut self, _key: &'static str, value: &T) -> Result<(), EncodeError> {
        self.element(value)
    }

    fn skip_field(&mut self, key: &'static str) -> Result<(), EncodeError> {
        Err(EncodeError::SkippedField { name: key })
    }

    fn end(self) -> Result<(), EncodeError> {
        self.finish()
    }
}
