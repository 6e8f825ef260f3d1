//! The format's configuration: how integers are written and in which byte
//! order.
//!
//! A [`Config`] is a plain value; the encoders and decoders carry one as the
//! associated constant [`Encoder::CONFIG`](crate::enc::Encoder::CONFIG) and
//! [`Decoder::CONFIG`](crate::de::Decoder::CONFIG), so that every impl reads
//! it without a field or an argument, and the compiler removes the branches
//! on it. The runtime's encoders and decoders take it from a type parameter,
//! a type that implements [`ConfigType`]: [`Standard`] (the default),
//! [`FixedWidth`], [`BigEndian<C>`](BigEndian), or one of the caller's own.
//! The entry points ending in `_with_config` take such a type's value.
//!
//! ```
//! use wexel::config::{BigEndian, FixedWidth, Standard};
//!
//! let value = (300u32, "hi");
//! let standard = wexel::encode_to_vec_with_config(&value, Standard).unwrap();
//! assert_eq!(standard, [0xf0, 60, 2, b'h', b'i']);
//! let fixed = wexel::encode_to_vec_with_config(&value, FixedWidth).unwrap();
//! assert_eq!(fixed, [44, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, b'h', b'i']);
//! let fixed_be = wexel::encode_to_vec_with_config(&value, BigEndian::<FixedWidth>::new()).unwrap();
//! assert_eq!(fixed_be, [0, 0, 1, 44, 0, 0, 0, 0, 0, 0, 0, 2, b'h', b'i']);
//!
//! // The bytes decode only with the configuration that wrote them.
//! let (decoded, _) = wexel::borrow_decode_from_slice_with_config::<(u32, &str), _, _>(
//!     &fixed, (), wexel::Limits::new(), FixedWidth,
//! ).unwrap();
//! assert_eq!(decoded, value);
//! ```

use core::fmt;
use core::marker::PhantomData;

/// How integers wider than a byte, length prefixes and enum tags are written.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum IntEncoding {
    /// Variable length: small values take one byte, larger ones a prefix byte
    /// and as many bytes as they need (see the crate documentation); signed
    /// integers are zigzag-mapped first. Lengths and enum tags are such
    /// integers too.
    Variable,
    /// Fixed width: every integer takes the bytes of its type, `usize` and
    /// `isize` 8; a length prefix is a `u64`, an enum tag a `u32`. These are
    /// the bytes of wexel 0.1.
    Fixed,
}

/// The order of the bytes of a multi-byte number: fixed-width integers,
/// floats and the payload of a variable-length integer.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum ByteOrder {
    /// Least significant byte first.
    Little,
    /// Most significant byte first (network order).
    Big,
}

/// A configuration of the format.
///
/// ```
/// use wexel::config::{ByteOrder, Config, IntEncoding};
///
/// let config = Config::new().with_byte_order(ByteOrder::Big);
/// assert_eq!(config.int_encoding(), IntEncoding::Variable);
/// assert_eq!(config.byte_order(), ByteOrder::Big);
/// assert_eq!(Config::default(), Config::STANDARD);
/// ```
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub struct Config {
    int_encoding: IntEncoding,
    byte_order: ByteOrder,
}

impl Config {
    /// The default: variable-length integers, little-endian.
    pub const STANDARD: Config = Config {
        int_encoding: IntEncoding::Variable,
        byte_order: ByteOrder::Little,
    };

    /// Fixed-width integers, little-endian: the bytes of wexel 0.1.
    pub const FIXED_WIDTH: Config = Config {
        int_encoding: IntEncoding::Fixed,
        byte_order: ByteOrder::Little,
    };

    /// [`Config::STANDARD`].
    pub const fn new() -> Self {
        Self::STANDARD
    }

    /// This configuration with integers written as `int_encoding` says.
    #[must_use]
    pub const fn with_int_encoding(mut self, int_encoding: IntEncoding) -> Self {
        self.int_encoding = int_encoding;
        self
    }

    /// This configuration with numbers in the byte order `byte_order`.
    #[must_use]
    pub const fn with_byte_order(mut self, byte_order: ByteOrder) -> Self {
        self.byte_order = byte_order;
        self
    }

    /// How integers are written.
    pub const fn int_encoding(&self) -> IntEncoding {
        self.int_encoding
    }

    /// The byte order of numbers.
    pub const fn byte_order(&self) -> ByteOrder {
        self.byte_order
    }

    /// Whether integers are fixed-width.
    pub(crate) const fn fixed(&self) -> bool {
        matches!(self.int_encoding, IntEncoding::Fixed)
    }

    /// Whether numbers are big-endian.
    pub(crate) const fn big_endian(&self) -> bool {
        matches!(self.byte_order, ByteOrder::Big)
    }
}

impl Default for Config {
    fn default() -> Self {
        Self::STANDARD
    }
}

/// A type that stands for a [`Config`] known at compile time: the type
/// parameter of the runtime's encoders and decoders, and the configuration
/// argument of the `_with_config` entry points.
///
/// A configuration of one's own is a unit type:
///
/// ```
/// use wexel::config::{ByteOrder, Config, ConfigType};
///
/// /// Variable-length integers with big-endian payloads.
/// #[derive(Clone, Copy, Debug, Default)]
/// struct Network;
///
/// impl ConfigType for Network {
///     const CONFIG: Config = Config::new().with_byte_order(ByteOrder::Big);
/// }
///
/// let bytes = wexel::encode_to_vec_with_config(&70_000u32, Network).unwrap();
/// assert_eq!(bytes, [0xf9, 0x01, 0x11, 0x70]);
/// ```
pub trait ConfigType: Copy + Default + fmt::Debug + Send + Sync + 'static {
    /// The configuration this type stands for.
    const CONFIG: Config;
}

/// [`Config::STANDARD`]: variable-length integers, little-endian. The
/// default of every encoder and decoder.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct Standard;

impl ConfigType for Standard {
    const CONFIG: Config = Config::STANDARD;
}

/// [`Config::FIXED_WIDTH`]: fixed-width integers, little-endian, the bytes of
/// wexel 0.1.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct FixedWidth;

impl ConfigType for FixedWidth {
    const CONFIG: Config = Config::FIXED_WIDTH;
}

/// The configuration `C` with big-endian numbers.
pub struct BigEndian<C = Standard>(PhantomData<C>);

impl<C> BigEndian<C> {
    /// The value of this type.
    pub const fn new() -> Self {
        Self(PhantomData)
    }
}

impl<C> Clone for BigEndian<C> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<C> Copy for BigEndian<C> {}

impl<C> Default for BigEndian<C> {
    fn default() -> Self {
        Self::new()
    }
}

impl<C: ConfigType> fmt::Debug for BigEndian<C> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "BigEndian<{:?}>", C::default())
    }
}

impl<C: ConfigType> ConfigType for BigEndian<C> {
    const CONFIG: Config = C::CONFIG.with_byte_order(ByteOrder::Big);
}

/// The configuration type of the runtime's encoders and decoders when none
/// is named.
pub type DefaultConfig = Standard;
