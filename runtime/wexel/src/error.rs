//! The errors of encoding and decoding.

use core::fmt;

/// Why a value could not be encoded.
///
/// The runtime's own encoders never fail on the runtime's own types; these
/// errors come from serde values the format cannot express and from
/// user-written `Encode` impls.
#[derive(Clone, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub enum EncodeError {
    /// A serde sequence or map did not state its length before its elements;
    /// the format writes the length first.
    UnknownLength,
    /// A serde sequence or map announced `expected` elements and produced `actual`.
    LengthMismatch { expected: usize, actual: usize },
    /// A serde struct skipped the field `name`; the format has no field names,
    /// so a missing field could not be told apart from the next one.
    SkippedField { name: &'static str },
    /// A message from a `Serialize` or `Encode` impl.
    Custom(String),
}

impl fmt::Display for EncodeError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::UnknownLength => f.write_str("a sequence or map of unknown length cannot be encoded"),
            Self::LengthMismatch { expected, actual } => {
                write!(f, "a sequence or map announced {expected} elements but produced {actual}")
            }
            Self::SkippedField { name } => write!(f, "the struct field `{name}` was skipped, which the format cannot express"),
            Self::Custom(message) => f.write_str(message),
        }
    }
}

impl std::error::Error for EncodeError {}

/// The variant indexes an enum accepts, reported by [`DecodeError::UnexpectedVariant`].
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum AllowedEnumVariants {
    /// Every index from `min` to `max`, both included.
    Range { min: u32, max: u32 },
    /// Exactly these indexes.
    Allowed(&'static [u32]),
}

impl AllowedEnumVariants {
    /// Whether `index` is one of the allowed indexes.
    pub fn contains(&self, index: u32) -> bool {
        match *self {
            Self::Range { min, max } => (min..=max).contains(&index),
            Self::Allowed(list) => list.contains(&index),
        }
    }
}

impl fmt::Display for AllowedEnumVariants {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::Range { min, max } => write!(f, "{min} to {max}"),
            Self::Allowed(list) => {
                for (position, index) in list.iter().enumerate() {
                    if position > 0 {
                        f.write_str(", ")?;
                    }
                    write!(f, "{index}")?;
                }
                Ok(())
            }
        }
    }
}

/// Why the input could not be decoded.
#[derive(Clone, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub enum DecodeError {
    /// The input ended; `additional` more bytes were needed to go on.
    UnexpectedEnd { additional: usize },
    /// A `bool` byte other than 0 or 1.
    InvalidBool(u8),
    /// A `u32` that is not a Unicode scalar value, where a `char` was expected.
    InvalidChar(u32),
    /// String bytes that are not UTF-8.
    InvalidUtf8(core::str::Utf8Error),
    /// An `Option` tag byte other than 0 or 1.
    InvalidOptionTag(u8),
    /// A length prefix of `len` elements or bytes, where only `remaining`
    /// bytes are left and each element takes at least one.
    LengthExceedsInput { len: u64, remaining: usize },
    /// A length prefix of `len` zero-sized elements, above the runtime's
    /// limit `max`: such elements take no input, so only this limit bounds
    /// the work of decoding them.
    ZeroSizedLengthExceedsLimit { len: u64, max: usize },
    /// An integer that does not fit the type `type_name` on this target.
    IntegerOutOfRange { type_name: &'static str },
    /// The variant index `found` is not one of the `allowed` indexes of the enum `type_name`.
    UnexpectedVariant { found: u32, type_name: &'static str, allowed: &'static AllowedEnumVariants },
    /// The enum `type_name` has no variants, so no input can hold one.
    EmptyEnum { type_name: &'static str },
    /// A serde request the format cannot answer, such as `deserialize_any`:
    /// the input carries no type information.
    SerdeUnsupported(&'static str),
    /// A derived type with `#[wexel(try_from = "Type")]` decoded a `Type`
    /// that its `TryFrom` impl refused; see [`DecodeError::conversion`].
    Conversion {
        /// The type that was to be built.
        type_name: &'static str,
        /// The `TryFrom` error, as text.
        message: String,
    },
    /// A message from a `Deserialize` or `Decode` impl.
    Custom(String),
}

impl fmt::Display for DecodeError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::UnexpectedEnd { additional } => write!(f, "unexpected end of input, {additional} more bytes needed"),
            Self::InvalidBool(byte) => write!(f, "invalid bool byte {byte}"),
            Self::InvalidChar(value) => write!(f, "{value:#x} is not a Unicode scalar value"),
            Self::InvalidUtf8(error) => write!(f, "invalid UTF-8: {error}"),
            Self::InvalidOptionTag(tag) => write!(f, "invalid Option tag {tag}"),
            Self::LengthExceedsInput { len, remaining } => {
                write!(f, "length {len} exceeds the {remaining} bytes left in the input")
            }
            Self::ZeroSizedLengthExceedsLimit { len, max } => {
                write!(f, "length {len} of zero-sized elements exceeds the limit {max}")
            }
            Self::IntegerOutOfRange { type_name } => write!(f, "integer out of range for {type_name}"),
            Self::UnexpectedVariant { found, type_name, allowed } => {
                write!(f, "unexpected variant index {found} for {type_name}, allowed: {allowed}")
            }
            Self::EmptyEnum { type_name } => write!(f, "{type_name} has no variants and cannot be decoded"),
            Self::SerdeUnsupported(what) => write!(f, "the format does not support {what}"),
            Self::Conversion { type_name, message } => write!(f, "the decoded value is not a valid {type_name}: {message}"),
            Self::Custom(message) => f.write_str(message),
        }
    }
}

impl std::error::Error for DecodeError {
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {
        match self {
            Self::InvalidUtf8(error) => Some(error),
            _ => None,
        }
    }
}

/// Failed conversions of derived types decoded through another type.
impl DecodeError {
    /// The [`DecodeError::Conversion`] for a value that could not be turned
    /// into a `T`, carrying `error`'s message. The derives report a failed
    /// `TryFrom` of `#[wexel(try_from = "..")]` with this.
    pub fn conversion<T: ?Sized, E: fmt::Display>(error: E) -> Self {
        Self::Conversion { type_name: core::any::type_name::<T>(), message: error.to_string() }
    }
}
