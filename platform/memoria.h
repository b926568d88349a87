#pragma once
// The C library's heap in a process that runs for days on a small box: what
// one worker frees stays in that worker's arena, and free pages stay mapped
// until asked for.
#include <cstddef>

namespace tarvo::memoria {

// As many arenas as the till's threads use at once in practice; more only
// spread freed memory where no other thread reuses it.
inline constexpr int kArenas = 2;

// Blocks from this size on get a mapping of their own, returned when freed.
// Left to itself the library raises this bound to the largest block freed
// (up to 32 MB), and from then on a pull's bodies and record lists stay in
// the heap as free memory after it.
inline constexpr std::size_t kMapeoPropioDesde = 1024 * 1024;

// Free memory the heap may keep for the next pull or large answer to reuse
// without faulting its pages in again; beyond it, it is given back. Above
// the 60 MB a complete pull of 50,000 products leaves, and small beside the
// till's resident size after one.
inline constexpr std::size_t kLibreRetenido = 80 * 1024 * 1024;

// At start-up, before other threads: arenas the heap may make (0 leaves the
// library's own limit).
void limitarArenas(int arenas);

// Free memory at the heap's top that a free leaves mapped: twice the bound
// above, the library's own rule when it raises that bound itself. Fixing the
// bound leaves this at 128 KB, and then any answer that frees more gives its
// pages back and faults them in again on the next call.
inline constexpr std::size_t kTopeRetenido = 2 * kMapeoPropioDesde;

// At start-up: large blocks always mapped on their own (fixes the bound at
// `kMapeoPropioDesde`) and the heap's top kept up to `kTopeRetenido`.
void mapearBloquesGrandes();

// Gives the free pages of every arena back to the system when the heap holds
// more than `retenido` free; for after a large answer or a pull, never on a
// call's own path. True when it gave memory back.
bool devolverLibre(std::size_t retenido = kLibreRetenido);

}  // namespace tarvo::memoria
