// Marks what the shared library exports: the library is built with hidden
// visibility, so only what carries TALLOWBRINDSEY_API is part of its ABI.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define TALLOWBRINDSEY_API __attribute__((visibility("default")))
#else
#define TALLOWBRINDSEY_API
#endif
