#pragma once
// Placeholder until the connection pool lands: one raw connection, closable once.
#include <mutex>
#include <string>

struct sqlite3;

namespace tarvo::bd {

class Pool {
 public:
  explicit Pool(sqlite3* c) : c_(c) {}
  ~Pool();
  void cerrar();

 private:
  std::mutex m_;
  sqlite3* c_;
};

}  // namespace tarvo::bd
