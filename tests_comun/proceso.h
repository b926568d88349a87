#pragma once
// Runs a program as a child with its own environment, its output captured
// into files, for tests of the real executable.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarvo::pruebas {

class Proceso {
 public:
  Proceso(std::vector<std::string> argv, std::map<std::string, std::string> entorno, std::string carpetaSalida)
      : salida_(carpetaSalida + "/stdout.txt"), errores_(carpetaSalida + "/stderr.txt") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (!entorno.count(v.substr(0, v.find('=')))) env.push_back(v);
    }
    for (auto& [k, v] : entorno) env.push_back(k + "=" + v);
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errores_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, cargv[0], &fa, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }

  ~Proceso() {
    if (pid_ > 0 && !codigo_) {
      ::kill(pid_, SIGKILL);
      int st;
      ::waitpid(pid_, &st, 0);
    }
  }

  bool inicio() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The exit code, or none if it is still running after `limite`.
  std::optional<int> esperar(std::chrono::milliseconds limite) {
    if (codigo_) return codigo_;
    auto fin = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fin) {
      int st = 0;
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        codigo_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return codigo_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  void senal(int s) { if (pid_ > 0 && !codigo_) ::kill(pid_, s); }

  // How long a test waits for a started program's line: a bound against a
  // hang, not a speed limit. Under the sanitizers, on a loaded machine, a
  // start takes tens of seconds.
  static constexpr std::chrono::seconds kEsperaHolgada{90};

  // Waits until standard output contains `texto`.
  bool esperarSalida(const std::string& texto, std::chrono::milliseconds limite) {
    auto fin = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fin) {
      if (stdoutTexto().find(texto) != std::string::npos) return true;
      if (esperar(std::chrono::milliseconds(0))) return stdoutTexto().find(texto) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string stdoutTexto() const { return leer(salida_); }
  std::string stderrTexto() const { return leer(errores_); }

 private:
  static std::string leer(const std::string& ruta) {
    std::ifstream f(ruta);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  std::string salida_, errores_;
  pid_t pid_ = -1;
  std::optional<int> codigo_;
};

}  // namespace tarvo::pruebas
