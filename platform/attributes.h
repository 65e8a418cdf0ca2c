// attributes.h -- the few compiler attributes the hot loops use, in one place
#pragma once

#if defined(__GNUC__) || defined(__clang__)
// The pointer is the only way to reach its memory inside the function (no overlap).
#define TARN_RESTRICT __restrict__
// Forces a small helper into its caller's loop, where template policies must disappear.
#define TARN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TARN_RESTRICT
#define TARN_ALWAYS_INLINE inline
#endif
