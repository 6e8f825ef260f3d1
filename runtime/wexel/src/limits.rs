//! The limits that keep decoding of untrusted input within bounded memory and
//! stack: [`Limits`], and the accounting the runtime's decoders keep against it.

use crate::error::DecodeError;

/// How deep and how large a decoded value may grow.
///
/// The runtime's decoders ([`de::SliceDecoder`](crate::de::SliceDecoder) and,
/// with the `std` feature, `io::ReaderDecoder`) keep three counts while
/// decoding and fail as soon as one passes its limit:
///
/// - **Stack**: the bytes of stack that decoding has used, measured as the
///   distance between the address of a local variable where the outermost
///   collection or pointer starts and that of one where the current one
///   starts. Every recursive type passes through a collection or pointer, so
///   this bounds the stack whatever the size of a type's frames, in debug and
///   release builds alike; past it decoding fails with
///   [`DecodeError::StackLimitExceeded`].
/// - **Depth**: every collection and pointer type (`Vec`, `Box` and the
///   other collections and pointers, and each sequence, map, struct, tuple,
///   enum and option of the serde path) counts one level while it decodes
///   its contents; past the limit decoding fails with
///   [`DecodeError::DepthLimitExceeded`]. It bounds what a deep value costs
///   besides stack (a deep value is dropped recursively, for one).
/// - **Memory**: the bytes that decoding allocates, counted before each
///   allocation: a length prefix of `n` elements of `T` counts
///   `n * size_of::<T>()` (zero-sized elements count one byte each, so that
///   their number is bounded too; a string, borrowed or not, its bytes), a
///   `Box<T>` counts `size_of::<T>()`, an `Rc<T>` or `Arc<T>` that and its
///   two reference counts, a hashed map or set its table, an ordered one its
///   nodes. Buffers that decoding makes for itself count while they live: a
///   collection that grows as its elements arrive counts the buffer it
///   outgrows until the new one holds its elements, the vector an array is
///   gathered in until the array is made. What the decoded value holds is
///   never given back, so the count bounds the memory held at every moment of
///   decoding. Past the limit decoding fails with
///   [`DecodeError::MemoryLimitExceeded`].
///
/// The counts start again with every value that a decoder's entry points
/// decode (`decode_from_slice` and its siblings, and, with the `std`
/// feature, `io::ReaderDecoder::decode_value` and the iterator of the values
/// of a reader); a decoder used through
/// [`Decode::decode`](crate::Decode::decode) for many values keeps counting
/// memory over all of them.
///
/// The default memory limit depends on the input: for a slice it is
/// [`Limits::DEFAULT_MEMORY_PER_INPUT_BYTE`] times the slice's length plus
/// [`Limits::DEFAULT_MEMORY_ALLOWANCE`], so a few MiB of input can never take
/// a GiB while large files still decode; a reader, whose length is not known,
/// gets [`Limits::DEFAULT_READER_MAX_MEMORY`] for each value.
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
    max_stack: usize,
    max_memory: Option<usize>,
}

impl Limits {
    /// The default depth limit: 256 levels, deep enough for real data.
    pub const DEFAULT_MAX_DEPTH: usize = 256;

    /// The default stack limit: 1 MiB of stack used by decoding.
    ///
    /// Decoding checks the stack where each collection or pointer starts, so
    /// it may use one level's frames past the limit before it stops; a level
    /// of even a large recursive type takes a few KiB in a debug build (a
    /// struct of 40 fields about 11 KiB, a fat enum more), and far less in a
    /// release build. With the stack a caller has used before decoding, that
    /// fits a thread of 2 MiB, the default of `std::thread` and of test
    /// threads. On a smaller stack set a limit of at most half of it with
    /// [`with_max_stack`](Self::with_max_stack): the main thread on Windows
    /// has 1 MiB, threads of some runtimes 256 KiB or less.
    pub const DEFAULT_MAX_STACK: usize = 1 << 20;

    /// For a slice, the default memory limit allows this many bytes of
    /// memory per input byte, plus [`Self::DEFAULT_MEMORY_ALLOWANCE`].
    pub const DEFAULT_MEMORY_PER_INPUT_BYTE: usize = 16;

    /// The part of a slice's default memory limit that does not scale with
    /// the input.
    pub const DEFAULT_MEMORY_ALLOWANCE: usize = 16 << 20;

    /// The default memory limit of a reader, for each value: 64 MiB.
    pub const DEFAULT_READER_MAX_MEMORY: usize = 64 << 20;

    /// The default limits: [`Self::DEFAULT_MAX_DEPTH`],
    /// [`Self::DEFAULT_MAX_STACK`] and the default memory limit of the input.
    ///
    /// ```
    /// assert_eq!(wexel::Limits::new(), wexel::Limits::default());
    /// assert_eq!(wexel::Limits::new().max_depth(), wexel::Limits::DEFAULT_MAX_DEPTH);
    /// assert_eq!(wexel::Limits::new().max_stack(), wexel::Limits::DEFAULT_MAX_STACK);
    /// ```
    pub const fn new() -> Self {
        Self {
            max_depth: Self::DEFAULT_MAX_DEPTH,
            max_stack: Self::DEFAULT_MAX_STACK,
            max_memory: None,
        }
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

    /// These limits with at most `bytes` of stack used by decoding (see
    /// [`Self::DEFAULT_MAX_STACK`]); `usize::MAX` leaves the stack to the
    /// depth limit alone.
    ///
    /// ```
    /// use wexel::error::DecodeError;
    /// use wexel::Limits;
    ///
    /// let deep = wexel::encode_to_vec(&vec![vec![vec![vec![1u8]]]]).unwrap();
    /// let limits = Limits::new().with_max_stack(0);
    /// assert_eq!(
    ///     wexel::decode_from_slice_with_limits::<Vec<Vec<Vec<Vec<u8>>>>, _>(&deep, (), limits).unwrap_err(),
    ///     DecodeError::StackLimitExceeded { limit: 0 },
    /// );
    /// ```
    #[must_use]
    pub const fn with_max_stack(mut self, bytes: usize) -> Self {
        self.max_stack = bytes;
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

    /// The stack limit, in bytes.
    ///
    /// ```
    /// assert_eq!(wexel::Limits::default().max_stack(), 1 << 20);
    /// ```
    pub const fn max_stack(&self) -> usize {
        self.max_stack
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
            None => input_len
                .saturating_mul(Self::DEFAULT_MEMORY_PER_INPUT_BYTE)
                .saturating_add(Self::DEFAULT_MEMORY_ALLOWANCE),
        }
    }

    /// The memory limit for decoding one value from a reader.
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
        #[inline]
        fn enter_nested(&mut self) -> Result<(), DecodeError> {
            self.budget.enter()
        }

        #[inline]
        fn exit_nested(&mut self) {
            self.budget.exit()
        }

        #[inline]
        fn claim_memory(&mut self, bytes: usize) -> Result<(), DecodeError> {
            self.budget.claim(bytes)
        }

        #[inline]
        fn release_memory(&mut self, bytes: usize) {
            self.budget.release(bytes)
        }
    };
}

pub(crate) use budget_accounting;

/// The stack, depth and memory counts of one decoded value, against their
/// limits.
#[derive(Clone, Debug)]
pub(crate) struct Budget {
    depth: usize,
    max_depth: usize,
    /// The address of a local variable where the outermost level started.
    stack_base: usize,
    max_stack: usize,
    memory: usize,
    max_memory: usize,
}

/// The address of a local variable of the caller's frame (this is inlined),
/// which tells how deep the stack is. Taking the address needs no unsafe code
/// and keeps the variable on the stack.
#[inline(always)]
fn stack_position() -> usize {
    let marker = 0u8;
    core::hint::black_box(core::ptr::addr_of!(marker)) as usize
}

impl Budget {
    pub(crate) fn new(limits: &Limits, max_memory: usize) -> Self {
        Self {
            depth: 0,
            max_depth: limits.max_depth(),
            stack_base: 0,
            max_stack: limits.max_stack(),
            memory: 0,
            max_memory,
        }
    }

    /// Starts the counts again for the next value.
    #[cfg_attr(not(feature = "std"), allow(dead_code))]
    pub(crate) fn restart(&mut self) {
        self.depth = 0;
        self.memory = 0;
    }

    pub(crate) fn enter(&mut self) -> Result<(), DecodeError> {
        let here = stack_position();
        if self.depth == 0 {
            // The stack is measured from where the outermost level starts, so
            // that a decoder made on one thread and used on another, or kept
            // for many values, measures the stack of the decode at hand.
            self.stack_base = here;
        } else if self.stack_base.abs_diff(here) > self.max_stack {
            return Err(DecodeError::StackLimitExceeded { limit: self.max_stack });
        }
        if self.depth >= self.max_depth {
            return Err(DecodeError::DepthLimitExceeded { limit: self.max_depth });
        }
        self.depth += 1;
        Ok(())
    }

    #[inline]
    pub(crate) fn exit(&mut self) {
        self.depth = self.depth.saturating_sub(1);
    }

    #[inline]
    pub(crate) fn claim(&mut self, bytes: usize) -> Result<(), DecodeError> {
        let needed = self.memory.saturating_add(bytes);
        if needed > self.max_memory {
            return Err(DecodeError::MemoryLimitExceeded {
                needed,
                limit: self.max_memory,
            });
        }
        self.memory = needed;
        Ok(())
    }

    #[inline]
    pub(crate) fn release(&mut self, bytes: usize) {
        self.memory = self.memory.saturating_sub(bytes);
    }
}
