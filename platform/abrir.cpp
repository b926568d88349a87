#include "platform/abrir.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace tarvo {

Resultado<void> lanzarProceso(const std::vector<std::string>& argv) {
  if (argv.empty()) return fallo("comando vacío", TipoError::Validacion);
  std::vector<char*> cargs;
  for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
  cargs.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, cargs[0], nullptr, &attr, cargs.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fallo("no se pudo ejecutar " + argv[0] + ": " + std::strerror(rc));
  // Reap it in the background so it leaves no zombie.
  std::thread([pid] { int st; ::waitpid(pid, &st, 0); }).detach();
  return {};
}

Resultado<void> abrirConEscritorio(const std::string& destino) {
  if (destino.empty()) return fallo("destino vacío", TipoError::Validacion);
  // A leading '-' would be read as an option by the opener.
  if (destino.front() == '-') return fallo("destino inválido", TipoError::Validacion);
  return lanzarProceso({"xdg-open", destino});
}

}  // namespace tarvo
