#include "platform/memoria.h"

#include <malloc.h>

namespace tarvo::memoria {

void limitarArenas(int arenas) {
  if (arenas > 0) ::mallopt(M_ARENA_MAX, arenas);
}

void devolverLibre() { ::malloc_trim(0); }

}  // namespace tarvo::memoria
