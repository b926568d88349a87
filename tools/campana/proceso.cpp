/*
 * Runs one command as a child process whose output is appended to a log file, and searches that
 * file for text. iniciar notes the log's size before the fork, so esperar reads only what came
 * after it. vivo is where the child is reaped and pid_ cleared; esperar, recoger, matar and
 * terminar go through it, so a child already collected is not signalled again.
 */
#include "proceso.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace campana {

Proceso::Proceso(std::vector<std::string> orden, std::map<std::string, std::string> entorno, std::string registro)
    : orden_(std::move(orden)), entorno_(std::move(entorno)), registro_(std::move(registro)) {}

Proceso::~Proceso() { terminar(); }

bool Proceso::iniciar() {
  struct stat st {};
  // A log that does not exist yet counts as 0; one left with 500 bytes makes esperar start at byte
  // 500.
  desde_ = ::stat(registro_.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  // The child's environment: ours, with the given values over it.
  std::map<std::string, std::string> todo;
  for (char** e = environ; *e; ++e) {
    std::string par = *e;
    auto igual = par.find('=');
    if (igual != std::string::npos) todo[par.substr(0, igual)] = par.substr(igual + 1);
  }
  for (const auto& [k, v] : entorno_) {
    // An empty value removes the variable from the child instead of setting it empty.
    if (v.empty()) todo.erase(k);
    else todo[k] = v;
  }
  std::vector<std::string> pares;
  for (const auto& [k, v] : todo) pares.push_back(k + "=" + v);
  // These hold raw pointers into pares and orden_, so neither may change before execve.
  std::vector<char*> env, argv;
  for (auto& p : pares) env.push_back(p.data());
  env.push_back(nullptr);
  for (auto& a : orden_) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int fd = ::open(registro_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(fd);
    return false;
  }
  if (pid_ == 0) {
    ::setpgid(0, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const int nulo = ::open("/dev/null", O_RDONLY);
    if (nulo >= 0) ::dup2(nulo, 0);
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
  ::close(fd);
  return true;
}

std::optional<std::smatch> Proceso::esperar(const std::regex& patron, std::chrono::seconds limite, std::string& salida) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fin) {
    std::ifstream f(registro_, std::ios::binary);
    f.seekg(desde_);
    std::ostringstream o;
    o << f.rdbuf();
    salida = o.str();
    std::smatch m;
    // The match holds iterators into salida, which is why the caller supplies that string and must
    // keep it unchanged while using the match.
    if (std::regex_search(salida, m, patron)) return m;
    if (!vivo()) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

bool Proceso::vivo() {
  if (pid_ <= 0) return false;
  int estado = 0;
  // With WNOHANG, 0 means still running.
  if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void Proceso::recoger(std::chrono::milliseconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (vivo() && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void Proceso::matar() {
  if (!vivo()) return;
  ::kill(pid_, SIGKILL);
  recoger(std::chrono::seconds(10));
}

void Proceso::terminar() {
  if (!vivo()) return;
  ::kill(pid_, SIGTERM);
  recoger(std::chrono::seconds(10));
  // Does nothing if SIGTERM was enough.
  matar();
}

}  // namespace campana
