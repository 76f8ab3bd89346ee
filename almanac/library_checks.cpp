// Build checks of the shared library itself.
#include "hoshimi.h"

#if defined(__FAST_MATH__)
#error "hoshimi must be built without -ffast-math: the almanac gives the same digits on every machine"
#endif

// The exports take and return exactly these types across the C boundary.
static_assert(sizeof(int) == 4, "hoshimi's integers are 32-bit");
static_assert(sizeof(double) == 8, "hoshimi's doubles are IEEE binary64");
