//! The errors of encoding and decoding.

use core::fmt;

use alloc::string::{String, ToString};

/// Why a value could not be encoded.
///
/// The runtime's own types always encode; these errors come from the
/// destination (a slice too short, a writer that fails), from serde values
/// the format cannot express and from user-written `Encode` impls.
///
/// ```
/// use wexel::error::EncodeError;
///
/// let mut buffer = [0u8; 4];
/// assert_eq!(
///     wexel::encode_into_slice(&u64::MAX, &mut buffer).unwrap_err(),
///     EncodeError::OutputTooShort { needed: 9, capacity: 4 },
/// );
/// ```
#[derive(Clone, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub enum EncodeError {
    /// A serde sequence or map did not state its length before its elements;
    /// the format writes the length first.
    UnknownLength,
    /// A serde sequence or map announced `expected` elements and produced `actual`.
    LengthMismatch {
        /// The length the sequence or map announced.
        expected: usize,
        /// The number of elements it produced.
        actual: usize,
    },
    /// A serde struct skipped the field `name`; the format has no field names,
    /// so a missing field could not be told apart from the next one.
    SkippedField {
        /// The name of the skipped field.
        name: &'static str,
    },
    /// The output slice holds `capacity` bytes, but the encoding takes `needed`.
    OutputTooShort {
        /// The length of the whole encoding.
        needed: usize,
        /// The length of the output slice.
        capacity: usize,
    },
    /// Writing to a `std::io::Write` failed.
    #[cfg(feature = "std")]
    Io {
        /// The kind of the writer's error.
        kind: std::io::ErrorKind,
        /// The writer's error, as text.
        message: String,
    },
    /// A message from a `Serialize` or `Encode` impl.
    Custom(String),
    // Errors of the standard library's types.
    /// A `SystemTime` before the Unix epoch: the format holds only the time since it.
    TimeBeforeEpoch,
    /// A `RefCell` that was mutably borrowed while it was being encoded.
    RefCellBorrowed,
    /// A `Mutex` or `RwLock` poisoned by a thread that panicked while it held
    /// the lock: the value inside may be half-changed.
    LockPoisoned,
    /// A path or OS string of type `type_name` that is not UTF-8; the format
    /// writes them as UTF-8 text, which reads back on every platform.
    NotUtf8 {
        /// The type's name, such as `Path`.
        type_name: &'static str,
    },
}

impl fmt::Display for EncodeError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::UnknownLength => f.write_str("a sequence or map of unknown length cannot be encoded"),
            Self::LengthMismatch { expected, actual } => {
                write!(
                    f,
                    "a sequence or map announced {expected} elements but produced {actual}"
                )
            }
            Self::SkippedField { name } => write!(
                f,
                "the struct field `{name}` was skipped, which the format cannot express"
            ),
            Self::OutputTooShort { needed, capacity } => {
                write!(
                    f,
                    "the encoding takes {needed} bytes, but the output holds only {capacity}"
                )
            }
            #[cfg(feature = "std")]
            Self::Io { message, .. } => write!(f, "writing failed: {message}"),
            Self::Custom(message) => f.write_str(message),
            Self::TimeBeforeEpoch => f.write_str("a SystemTime before the Unix epoch cannot be encoded"),
            Self::RefCellBorrowed => f.write_str("a RefCell was mutably borrowed while being encoded"),
            Self::LockPoisoned => f.write_str("a Mutex or RwLock was poisoned by a panic while it was held"),
            Self::NotUtf8 { type_name } => write!(f, "a {type_name} that is not UTF-8 cannot be encoded"),
        }
    }
}

impl core::error::Error for EncodeError {}

/// The variant indexes an enum accepts, reported by [`DecodeError::UnexpectedVariant`].
///
/// ```
/// use wexel::error::AllowedEnumVariants;
///
/// let range = AllowedEnumVariants::Range { min: 0, max: 2 };
/// assert!(range.contains(2) && !range.contains(3));
/// assert_eq!(range.to_string(), "0 to 2");
/// assert_eq!(AllowedEnumVariants::Allowed(&[1, 5]).to_string(), "1, 5");
/// ```
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum AllowedEnumVariants {
    /// Every index from `min` to `max`, both included.
    Range {
        /// The lowest allowed index.
        min: u32,
        /// The highest allowed index.
        max: u32,
    },
    /// Exactly these indexes.
    Allowed(&'static [u32]),
}

impl AllowedEnumVariants {
    /// Whether `index` is one of the allowed indexes.
    ///
    /// ```
    /// let allowed = wexel::error::AllowedEnumVariants::Allowed(&[0, 7]);
    /// assert!(allowed.contains(7));
    /// assert!(!allowed.contains(1));
    /// ```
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
///
/// Decoding never panics on bad input; each fault has its variant. Input that
/// ends early is always [`UnexpectedEnd`](Self::UnexpectedEnd), wherever it
/// ends: inside a number, a length prefix, a string or a sequence. The
/// messages name types without their module path (`Level`, `NonZero<u8>`,
/// `BTreeMap`); the fields of [`EmptyEnum`](Self::EmptyEnum) and
/// [`Conversion`](Self::Conversion) hold the full path that
/// `core::any::type_name` gives, the others the bare name.
///
/// ```
/// use wexel::error::DecodeError;
///
/// let bytes = wexel::encode_to_vec("hello").unwrap();
/// assert_eq!(
///     wexel::decode_from_slice::<String>(&bytes[..3]).unwrap_err(),
///     DecodeError::UnexpectedEnd { additional: 3 },
/// );
/// assert_eq!(wexel::decode_from_slice::<bool>(&[2]).unwrap_err(), DecodeError::InvalidBool(2));
/// ```
#[derive(Clone, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub enum DecodeError {
    /// The input ended; at least `additional` more bytes were needed to go
    /// on. The count is exact where the bytes still to come are known (a
    /// number, a string); for a sequence whose length prefix announces more
    /// elements than bytes are left, it counts one byte per missing element.
    UnexpectedEnd {
        /// The number of bytes missing, at least.
        additional: usize,
    },
    /// A `bool` byte other than 0 or 1.
    InvalidBool(u8),
    /// A `u32` that is not a Unicode scalar value, where a `char` was expected.
    InvalidChar(u32),
    /// String bytes that are not UTF-8.
    InvalidUtf8(core::str::Utf8Error),
    /// An `Option` tag byte other than 0 or 1.
    InvalidOptionTag(u8),
    /// A length prefix of `len` elements or bytes, where only `remaining`
    /// bytes are left and each element takes at least one. The runtime's
    /// decoders report such a prefix as [`UnexpectedEnd`](Self::UnexpectedEnd),
    /// since the input ended before the elements it announces; the variant
    /// remains for decoders and impls written outside the runtime.
    LengthExceedsInput {
        /// The length the prefix announced.
        len: u64,
        /// The bytes left in the input.
        remaining: usize,
    },
    /// A length prefix of `len` zero-sized elements, above the runtime's
    /// limit `max`: such elements take no input, so only this limit bounds
    /// the work of decoding them.
    ZeroSizedLengthExceedsLimit {
        /// The length the prefix announced.
        len: u64,
        /// The most zero-sized elements a prefix may announce.
        max: usize,
    },
    /// Collections and pointers nested so deep that decoding would use more
    /// stack than the decoder's stack limit (see [`Limits`](crate::Limits)).
    StackLimitExceeded {
        /// The stack limit, in bytes.
        limit: usize,
    },
    /// Collections and pointers nested deeper than the decoder's depth limit
    /// (see [`Limits`](crate::Limits)).
    DepthLimitExceeded {
        /// The depth limit.
        limit: usize,
    },
    /// The decoded value would hold more memory than the decoder's memory
    /// limit (see [`Limits`](crate::Limits)).
    MemoryLimitExceeded {
        /// The bytes of memory the value would hold so far, at least.
        needed: usize,
        /// The memory limit.
        limit: usize,
    },
    /// An integer that does not fit the type `type_name` on this target.
    IntegerOutOfRange {
        /// The integer type.
        type_name: &'static str,
    },
    /// An integer of the type `type_name` in a longer variable-length form
    /// than its value needs. Each value has one encoding, so that decoded
    /// bytes re-encode to the bytes read.
    NonCanonicalInteger {
        /// The integer type (`length` for a length prefix).
        type_name: &'static str,
    },
    /// The variant index `found` is not one of the `allowed` indexes of the enum `type_name`.
    UnexpectedVariant {
        /// The index read from the input.
        found: u32,
        /// The enum's type.
        type_name: &'static str,
        /// The indexes the enum has.
        allowed: &'static AllowedEnumVariants,
    },
    /// The enum `type_name` has no variants, so no input can hold one.
    EmptyEnum {
        /// The enum's type, as `core::any::type_name` gives it (the derives
        /// do); shown without its module path.
        type_name: &'static str,
    },
    /// Reading from a `std::io::Read` failed (other than by ending, which is
    /// [`UnexpectedEnd`](Self::UnexpectedEnd)).
    #[cfg(feature = "std")]
    Io {
        /// The kind of the reader's error.
        kind: std::io::ErrorKind,
        /// The reader's error, as text.
        message: String,
    },
    /// A serde request the format cannot answer, such as `deserialize_any`:
    /// the input carries no type information.
    SerdeUnsupported(&'static str),
    /// A derived type with `#[wexel(try_from = "Type")]` decoded a `Type`
    /// that its `TryFrom` impl refused; see [`DecodeError::conversion`].
    Conversion {
        /// The type that was to be built, as `core::any::type_name` gives
        /// it; shown without its module path.
        type_name: &'static str,
        /// The `TryFrom` error, as text.
        message: String,
    },
    /// A message from a `Deserialize` or `Decode` impl.
    Custom(String),
    // Errors of the standard library's types.
    /// A zero where the non-zero integer type `type_name` was expected.
    UnexpectedZero {
        /// The type's name, such as `NonZero<u32>`.
        type_name: &'static str,
    },
    /// A `Duration` (or `SystemTime`) whose nanoseconds part is one second or more.
    InvalidNanos(u32),
    /// A `SystemTime` that the platform cannot represent.
    TimeOutOfRange,
    /// A key (or set element) that occurs twice in a map or set of type `type_name`.
    DuplicateKey {
        /// The collection's name, such as `HashMap`.
        type_name: &'static str,
    },
    /// A key (or set element) below the one before it in an ordered map or
    /// set of type `type_name`, which writes its keys in ascending order.
    UnorderedKeys {
        /// The collection's name, such as `BTreeMap`.
        type_name: &'static str,
    },
    /// A C string (`CString`) whose bytes hold a NUL, at `position`; the
    /// format writes its bytes without the terminating one.
    InteriorNul {
        /// The index of the first NUL byte.
        position: usize,
    },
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
            Self::StackLimitExceeded { limit } => {
                write!(
                    f,
                    "collections and pointers nest so deep that decoding would use more than {limit} bytes of stack"
                )
            }
            Self::DepthLimitExceeded { limit } => {
                write!(
                    f,
                    "collections and pointers nest deeper than the limit of {limit} levels"
                )
            }
            Self::MemoryLimitExceeded { needed, limit } => {
                write!(
                    f,
                    "the decoded value would hold {needed} bytes of memory, above the limit of {limit}"
                )
            }
            Self::IntegerOutOfRange { type_name } => write!(f, "integer out of range for {type_name}"),
            Self::NonCanonicalInteger { type_name } => {
                write!(
                    f,
                    "non-canonical encoding of a {type_name}: a shorter form holds its value"
                )
            }
            Self::UnexpectedVariant {
                found,
                type_name,
                allowed,
            } => {
                write!(
                    f,
                    "unexpected variant index {found} for {type_name}, allowed: {allowed}"
                )
            }
            Self::EmptyEnum { type_name } => {
                write!(
                    f,
                    "{} has no variants and cannot be decoded",
                    short_type_name(type_name)
                )
            }
            #[cfg(feature = "std")]
            Self::Io { message, .. } => write!(f, "reading failed: {message}"),
            Self::SerdeUnsupported(what) => write!(f, "the format does not support {what}"),
            Self::Conversion { type_name, message } => {
                write!(
                    f,
                    "the decoded value is not a valid {}: {message}",
                    short_type_name(type_name)
                )
            }
            Self::Custom(message) => f.write_str(message),
            Self::UnexpectedZero { type_name } => write!(f, "unexpected zero for {type_name}"),
            Self::InvalidNanos(nanos) => write!(f, "{nanos} nanoseconds is not below one second"),
            Self::TimeOutOfRange => f.write_str("the time is out of the range of SystemTime"),
            Self::DuplicateKey { type_name } => write!(f, "duplicate key in {type_name}"),
            Self::UnorderedKeys { type_name } => write!(f, "keys of {type_name} not in ascending order"),
            Self::InteriorNul { position } => write!(f, "a NUL byte at {position} inside a C string"),
        }
    }
}

impl core::error::Error for DecodeError {
    fn source(&self) -> Option<&(dyn core::error::Error + 'static)> {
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
    ///
    /// ```
    /// use wexel::error::DecodeError;
    ///
    /// let error = DecodeError::conversion::<u8, _>("300 is too large");
    /// assert_eq!(error, DecodeError::Conversion { type_name: "u8", message: "300 is too large".into() });
    /// assert_eq!(error.to_string(), "the decoded value is not a valid u8: 300 is too large");
    /// ```
    pub fn conversion<T: ?Sized, E: fmt::Display>(error: E) -> Self {
        Self::Conversion {
            type_name: core::any::type_name::<T>(),
            message: error.to_string(),
        }
    }
}

/// A type's name without its module path: `Level` for `my_crate::Level`,
/// `Wrapper<my_crate::Inner>` for a generic one (its arguments keep theirs).
/// Error messages name types this way, as derived enums name themselves.
pub(crate) fn short_type_name(name: &'static str) -> &'static str {
    let head = name.find('<').unwrap_or(name.len());
    match name[..head].rfind("::") {
        Some(colons) => &name[colons + 2..],
        None => name,
    }
}
