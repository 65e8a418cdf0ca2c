// attributes.h -- the compiler attributes the sound layer's hot loops use, in one place
#pragma once

#if defined(__GNUC__) || defined(__clang__)
// Forces a small helper into its caller's loop, where the template policies must disappear.
#define TARN_ALWAYS_INLINE inline __attribute__((always_inline))
// Promises that a pointer is the only way to the memory it points at.
#define TARN_RESTRICT __restrict__
#else
#define TARN_ALWAYS_INLINE inline
#define TARN_RESTRICT
#endif
