#include "platform/abrir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tarvo {

namespace {

// The first executable `nombre` in PATH, as execvp would find it.
std::string buscarEnPath(const std::string& nombre) {
  const char* path = std::getenv("PATH");
  std::string todo = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t i = 0; i <= todo.size();) {
    std::size_t fin = todo.find(':', i);
    if (fin == std::string::npos) fin = todo.size();
    std::string carpeta = todo.substr(i, fin - i);
    std::string ruta = (carpeta.empty() ? "." : carpeta) + "/" + nombre;
    if (::access(ruta.c_str(), X_OK) == 0) return ruta;
    i = fin + 1;
  }
  return {};
}

// Between fork and exec only async-signal-safe calls: other threads may
// hold locks the child would never see released.
[[noreturn]] void ejecutarNieto(const char* ruta, char* const* argv, int aviso, int nulo, bool aislar) {
  ::setsid();
  if (aislar) {
    if (nulo >= 0) ::dup2(nulo, 0);
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::execve(ruta, argv, environ);
  int e = errno;
  [[maybe_unused]] auto n = ::write(aviso, &e, sizeof e);
  ::_exit(127);
}

}  // namespace

Resultado<void> lanzarProceso(const std::vector<std::string>& argv, OpcionesLanzamiento opciones) {
  if (argv.empty()) return fallo("comando vacío", TipoError::Validacion);
  std::string ruta = argv[0];
  if (opciones.buscarEnPath && ruta.find('/') == std::string::npos) ruta = buscarEnPath(ruta);
  if (ruta.empty()) return fallo("no se pudo ejecutar " + argv[0] + ": " + std::strerror(ENOENT));
  std::vector<char*> cargs;
  for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
  cargs.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful
  // one closes it (close-on-exec), which the read below sees as the end.
  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) return fallo(std::string("no se pudo ejecutar ") + argv[0] + ": " + std::strerror(errno));
  int nulo = opciones.aislarDescriptores ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;

  // Started through a child that exits at once: the program is adopted by
  // init, which reaps it, and we wait only for that brief child.
  pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    pid_t nieto = ::fork();
    if (nieto == 0) ejecutarNieto(ruta.c_str(), cargs.data(), tubo[1], nulo, opciones.aislarDescriptores);
    if (nieto < 0) {
      int e = errno;
      [[maybe_unused]] auto n = ::write(tubo[1], &e, sizeof e);
    }
    ::_exit(0);
  }
  int errorFork = errno;
  ::close(tubo[1]);
  if (nulo >= 0) ::close(nulo);
  if (hijo < 0) {
    ::close(tubo[0]);
    return fallo("no se pudo ejecutar " + argv[0] + ": " + std::strerror(errorFork));
  }
  int st = 0;
  while (::waitpid(hijo, &st, 0) < 0 && errno == EINTR) {
  }
  int errorExec = 0;
  ssize_t n;
  do {
    n = ::read(tubo[0], &errorExec, sizeof errorExec);
  } while (n < 0 && errno == EINTR);
  ::close(tubo[0]);
  if (n == static_cast<ssize_t>(sizeof errorExec))
    return fallo("no se pudo ejecutar " + argv[0] + ": " + std::strerror(errorExec));
  return {};
}

Resultado<void> abrirConEscritorio(const std::string& destino) {
  if (destino.empty()) return fallo("destino vacío", TipoError::Validacion);
  // A leading '-' would be read as an option by the opener.
  if (destino.front() == '-') return fallo("destino inválido", TipoError::Validacion);
  return lanzarProceso({"xdg-open", destino});
}

}  // namespace tarvo
