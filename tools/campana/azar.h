#pragma once
// The campaign's only source of chance: everything it decides (the plan of
// operations, the faults by request number, the kill points) comes from the
// seed, so one seed replays the same campaign.
#include <cstdint>
#include <vector>

namespace campana {

inline uint64_t mezclar(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

class Azar {
 public:
  explicit Azar(uint64_t semilla) : estado_(mezclar(semilla)) {}
  uint64_t siguiente() { return estado_ = mezclar(estado_); }
  // In [0, 1).
  double real() { return static_cast<double>(siguiente() >> 11) * 0x1.0p-53; }
  // In [a, b].
  int entre(int a, int b) { return a + static_cast<int>(siguiente() % static_cast<uint64_t>(b - a + 1)); }
  bool prob(double p) { return real() < p; }
  template <class T>
  const T& uno(const std::vector<T>& v) { return v[siguiente() % v.size()]; }

 private:
  uint64_t estado_;
};

}  // namespace campana
