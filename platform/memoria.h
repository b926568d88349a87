#pragma once
// The C library's heap in a process that runs for days on a small box: what
// one worker frees stays in that worker's arena, and free pages stay mapped
// until asked for.
namespace tarvo::memoria {

// As many arenas as the till's threads use at once in practice; more only
// spread freed memory where no other thread reuses it.
inline constexpr int kArenas = 2;

// At start-up, before other threads: arenas the heap may make (0 leaves the
// library's own limit).
void limitarArenas(int arenas);

// Gives the free pages of every arena back to the system; for after a large
// answer or a pull, never on a call's own path (it walks the whole heap).
void devolverLibre();

}  // namespace tarvo::memoria
