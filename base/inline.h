// Inlined even at -Og, the level of a debug build of the derive, where GCC
// keeps calls to functions this small: for the accessors that run on every
// character or token.
#pragma once

#if defined(__GNUC__)
#define WEXEL_ALWAYS_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define WEXEL_ALWAYS_INLINE __forceinline
#else
#define WEXEL_ALWAYS_INLINE inline
#endif
