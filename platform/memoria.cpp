#include "platform/memoria.h"

#include <malloc.h>

namespace tarvo::memoria {

void limitarArenas(int arenas) {
  if (arenas > 0) ::mallopt(M_ARENA_MAX, arenas);
}

void mapearBloquesGrandes() {
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapeoPropioDesde));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTopeRetenido));
}

bool devolverLibre(std::size_t retenido) {
  // Counting the free chunks is cheap; giving them back is not: every page
  // given back faults in again when the next pull touches it.
  if (::mallinfo2().fordblks <= retenido) return false;
  ::malloc_trim(0);
  return true;
}

}  // namespace tarvo::memoria
