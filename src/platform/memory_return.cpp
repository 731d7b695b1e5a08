// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_return.h"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumadex::platform {

void MapLargeBlocksApart() {
#if defined(__GLIBC__)
  // Setting the threshold also stops the library from moving it.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace lumadex::platform
