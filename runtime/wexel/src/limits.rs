//! The limits that keep decoding of untrusted input within bounded memory and
//! stack: [`Limits`], and the accounting the runtime's decoders keep against it.

use crate::error::DecodeError;

/// How deep and how large a decoded value may grow.
///
/// The runtime's decoders ([`de::SliceDecoder`](crate::de::SliceDecoder) and,
/// with the `std` feature, `io::ReaderDecoder`) keep two counts while
/// decoding and fail as soon as one passes its limit:
///
/// - **Depth**: every collection and pointer type (`Vec`, `Box` and the
///   other collections and pointers, and each sequence, map, struct, tuple,
///   enum and option of the serde path) counts one level while it decodes
///   its contents. A recursive type must pass through one of them, so the
///   limit bounds the stack that decoding uses; past it decoding fails with
///   [`DecodeError::DepthLimitExceeded`].
/// - **Memory**: the bytes the decoded value holds on the heap, counted as
///   each collection or pointer learns its size, before anything is
///   allocated: a length prefix of `n` elements of `T` counts
///   `n * size_of::<T>()` (zero-sized elements count one byte each, so that
///   their number is bounded too; a string, borrowed or not, its bytes), a
///   `Box<T>`, `Rc<T>` or `Arc<T>` counts `size_of::<T>()`.
///   Memory is counted, not freed, so the count is the total over the
///   decoder's life: one decode call for the crate's functions, every value
///   read for a decoder used for many. Past the limit decoding fails with
///   [`DecodeError::MemoryLimitExceeded`].
///
/// The default memory limit depends on the input: for a slice it is
/// [`Limits::DEFAULT_MEMORY_PER_INPUT_BYTE`] times the slice's length plus
/// [`Limits::DEFAULT_MEMORY_ALLOWANCE`], so a few MiB of input can never take
/// a GiB while large files still decode; a reader, whose length is not known,
/// gets [`Limits::DEFAULT_READER_MAX_MEMORY`].
///
/// ```
/// use wexel::error::DecodeError;
/// use wexel::Limits;
///
/// // A million-element length prefix that the input backs, one byte each.
/// let bytes = wexel::encode_to_vec(&vec![0u8; 1 << 20]).unwrap();
/// assert!(wexel::decode_from_slice::<Vec<u8>>(&bytes).is_ok());
///
/// let small = Limits::new().with_max_memory(1 << 16);
/// assert_eq!(
///     wexel::decode_from_slice_with_limits::<Vec<u8>, _>(&bytes, (), small).unwrap_err(),
///     DecodeError::MemoryLimitExceeded { needed: 1 << 20, limit: 1 << 16 },
/// );
///
/// let shallow = Limits::new().with_max_depth(1);
/// let nested = wexel::encode_to_vec(&vec![vec![1u8]]).unwrap();
/// assert_eq!(
///     wexel::decode_from_slice_with_limits::<Vec<Vec<u8>>, _>(&nested, (), shallow).unwrap_err(),
///     DecodeError::DepthLimitExceeded { limit: 1 },
/// );
/// ```
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub struct Limits {
    max_depth: usize,
    max_memory: Option<usize>,
}

impl Limits {
    /// The default depth limit: 256 levels, deep enough for real data.
    ///
    /// The limit counts levels, not bytes of stack. In a debug build a level
    /// of a linked list (`Option<Box<Node>>`) takes about 1 KiB of stack and
    /// one of an expression enum with a handful of boxed variants about
    /// 2 KiB, so 256 levels stay well within a 2 MiB thread stack. A debug
    /// build gives the fields of every variant of an enum their own stack
    /// slots, so a recursive enum with many fields can take several KiB per
    /// level: lower the limit for it, or decode on a thread with a larger
    /// stack. Release builds take a fraction of this.
    pub const DEFAULT_MAX_DEPTH: usize = 256;

    /// For a slice, the default memory limit allows this many bytes of
    /// memory per input byte, plus [`Self::DEFAULT_MEMORY_ALLOWANCE`].
    pub const DEFAULT_MEMORY_PER_INPUT_BYTE: usize = 16;

    /// The part of a slice's default memory limit that does not scale with
    /// the input.
    pub const DEFAULT_MEMORY_ALLOWANCE: usize = 16 << 20;

    /// The default memory limit of a reader: 64 MiB.
    pub const DEFAULT_READER_MAX_MEMORY: usize = 64 << 20;

    /// The default limits: [`Self::DEFAULT_MAX_DEPTH`] and the default
    /// memory limit of the input.
    ///
    /// ```
    /// assert_eq!(wexel::Limits::new(), wexel::Limits::default());
    /// assert_eq!(wexel::Limits::new().max_depth(), wexel::Limits::DEFAULT_MAX_DEPTH);
    /// ```
    pub const fn new() -> Self {
        Self { max_depth: Self::DEFAULT_MAX_DEPTH, max_memory: None }
    }

    /// These limits with at most `depth` nested collections and pointers.
    ///
    /// ```
    /// let limits = wexel::Limits::new().with_max_depth(16);
    /// assert_eq!(limits.max_depth(), 16);
    /// ```
    #[must_use]
    pub const fn with_max_depth(mut self, depth: usize) -> Self {
        self.max_depth = depth;
        self
    }

    /// These limits with a fixed memory limit of `bytes`, whatever the
    /// input; `usize::MAX` lifts the limit for trusted input.
    ///
    /// ```
    /// let limits = wexel::Limits::new().with_max_memory(1 << 30);
    /// assert_eq!(limits.max_memory_for_slice(10), 1 << 30);
    /// assert_eq!(limits.max_memory_for_reader(), 1 << 30);
    /// ```
    #[must_use]
    pub const fn with_max_memory(mut self, bytes: usize) -> Self {
        self.max_memory = Some(bytes);
        self
    }

    /// The depth limit.
    ///
    /// ```
    /// assert_eq!(wexel::Limits::default().max_depth(), 256);
    /// ```
    pub const fn max_depth(&self) -> usize {
        self.max_depth
    }

    /// The memory limit for decoding from a slice of `input_len` bytes.
    ///
    /// ```
    /// use wexel::Limits;
    /// assert_eq!(
    ///     Limits::new().max_memory_for_slice(1000),
    ///     16 * 1000 + Limits::DEFAULT_MEMORY_ALLOWANCE,
    /// );
    /// ```
    pub const fn max_memory_for_slice(&self, input_len: usize) -> usize {
        match self.max_memory {
            Some(bytes) => bytes,
            None => input_len.saturating_mul(Self::DEFAULT_MEMORY_PER_INPUT_BYTE).saturating_add(Self::DEFAULT_MEMORY_ALLOWANCE),
        }
    }

    /// The memory limit for decoding from a reader.
    ///
    /// ```
    /// use wexel::Limits;
    /// assert_eq!(Limits::new().max_memory_for_reader(), Limits::DEFAULT_READER_MAX_MEMORY);
    /// ```
    pub const fn max_memory_for_reader(&self) -> usize {
        match self.max_memory {
            Some(bytes) => bytes,
            None => Self::DEFAULT_READER_MAX_MEMORY,
        }
    }
}

impl Default for Limits {
    fn default() -> Self {
        Self::new()
    }
}

/// The accounting methods of `Decoder` for a decoder that keeps a [`Budget`]
/// in its field `budget`.
macro_rules! budget_accounting {
    () => {
        fn enter_nested(&mut self) -> Result<(), DecodeError> {
            self.budget.enter()
        }

        fn exit_nested(&mut self) {
            self.budget.exit()
        }

        fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
            self.budget.claim(bytes)
        }
    };
}

pub(crate) use budget_accounting;

/// The depth and memory counts of one decode call, against their limits.
#[derive(Clone, Debug)]
pub(crate) struct Budget {
    depth: usize,
    max_depth: usize,
    memory: usize,
    max_memory: usize,
}

impl Budget {
    pub(crate) fn new(max_depth: usize, max_memory: usize) -> Self {
        Self { depth: 0, max_depth, memory: 0, max_memory }
    }

    pub(crate) fn enter(&mut self) -> Result<(), DecodeError> {
        if self.depth >= self.max_depth {
            return Err(DecodeError::DepthLimitExceeded { limit: self.max_depth });
        }
        self.depth += 1;
        Ok(())
    }

    pub(crate) fn exit(&mut self) {
        self.depth = self.depth.saturating_sub(1);
    }

    pub(crate) fn claim(&mut self, bytes: usize) -> Result<(), DecodeError> {
        let needed = self.memory.saturating_add(bytes);
        if needed > self.max_memory {
            return Err(DecodeError::MemoryLimitExceeded { needed, limit: self.max_memory });
        }
        self.memory = needed;
        Ok(())
    }
}
