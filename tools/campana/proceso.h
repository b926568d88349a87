#pragma once
// A child process with its own environment, its output appended to a log
// file, started again on the same log after a kill.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace campana {

class Proceso {
 public:
  Proceso(std::vector<std::string> orden, std::map<std::string, std::string> entorno, std::string registro);
  ~Proceso();
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  // Starts it; what it writes from now on is what `esperar` reads.
  bool iniciar();
  // The first match of `patron` in the output of this start, or nothing
  // when the process ends or the time runs out.
  std::optional<std::smatch> esperar(const std::regex& patron, std::chrono::seconds limite, std::string& salida);
  void matar();     // SIGKILL, and reaps it
  void terminar();  // SIGTERM, then SIGKILL after a while
  bool vivo();
  pid_t pid() const { return pid_; }
  void cambiarOrden(std::vector<std::string> orden) { orden_ = std::move(orden); }

 private:
  void recoger(std::chrono::milliseconds limite);
  std::vector<std::string> orden_;
  std::map<std::string, std::string> entorno_;
  std::string registro_;
  pid_t pid_ = -1;
  long desde_ = 0;  // the log's size at this start
};

}  // namespace campana
