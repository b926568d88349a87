/*
 * Prepares one till process and connects the bridge to it. Construction starts nothing: it makes
 * the folders, draws the ports and fixes the environment once. Starting launches the process,
 * reads the bridge's address and secret from its output, then polls until a call is acknowledged.
 * The database path is looked up on disk each time it is asked for.
 */
#include "caja.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;

namespace campana {

namespace {
// Binding to port zero lets the kernel choose; getsockname reads the number back, and the socket
// is closed so that the till can bind it.
int puertoLibre() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t l = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
  ::close(fd);
  return ntohs(a.sin_port);
}
}  // namespace

Caja::Caja(const std::string& binarios, const std::string& carpeta, int numero, int puertoProxy,
           const std::string& clave)
    : carpeta_(fmt::format("{}/caja{}", carpeta, numero)), nombre_(fmt::format("caja{}", numero)) {
  fs::create_directories(carpeta_ + "/config");
  fs::create_directories(carpeta_ + "/casa");
  // No session bus: no credential reaches a desktop keyring.
  p_ = std::make_unique<Proceso>(
      std::vector<std::string>{binarios + "/tarvo-pos"},
      std::map<std::string, std::string>{{"XDG_CONFIG_HOME", carpeta_ + "/config"},
                                         {"HOME", carpeta_ + "/casa"},
                                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                                         {"TARVO_SIN_VENTANA", "1"},
                                         {"TARVO_PUERTO", std::to_string(puertoLibre())},
                                         {"TARVO_PUERTO_BLOQUEO", std::to_string(puertoLibre())},
                                         {"SUPABASE_URL", fmt::format("http://127.0.0.1:{}", puertoProxy)},
                                         {"SUPABASE_KEY", clave}},
      carpeta_ + ".log");
}

bool Caja::arrancar() {
  if (!p_->iniciar()) return false;
  std::string salida;
  auto m = p_->esperar(std::regex(R"(abre (http://127\.0\.0\.1:\d+)/#secreto=([0-9a-f]+))"), std::chrono::seconds(60),
                       salida);
  if (!m) return false;
  // The secret read from this start must be in place before the first call, which the loop below
  // makes at once.
  puente_.fijar((*m)[1], (*m)[2]);
  // The address shows before the database opens: ready once it answers.
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!puente_.llamar("GetConfig", nlohmann::json::array()).acuse) {
    // A dead process ends the wait at once instead of using up the sixty seconds.
    if (std::chrono::steady_clock::now() > fin || !p_->vivo()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::string Caja::base() const {
  // With an error code, a missing folder yields the end iterator instead of an exception, so the
  // result is empty.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(carpeta_ + "/config", ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && it->path().filename() == "tarvo_pos.db") return it->path().string();
  return "";
}

}  // namespace campana
