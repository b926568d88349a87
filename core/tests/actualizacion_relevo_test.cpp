/*
 * Runs the update hand-over with real processes: the script text from guionRelevo is written to a
 * temporary file and started through lanzarDesacoplado, with small shell scripts standing in for
 * the old terminal and the new program. The detached relay is not a child the tests can wait on,
 * so what it did is read from the files it and the new program leave behind. The tests cover
 * waiting for the terminal's id to stop answering, replacing the program at awkward paths, and the
 * session and descriptors a detached process starts with.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/actualizacion/instalar.h"
#include "core/tests/actualizacion_entorno.h"
#include "tests_comun/carpeta_temporal.h"

extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void escribir(const std::string& ruta, std::string_view datos, mode_t modo) {
  std::ofstream(ruta, std::ios::binary) << datos;
  ::chmod(ruta.c_str(), modo);
}

// Waits for a file that a detached process writes; false if it never comes.
bool esperarArchivo(const std::string& ruta) {
  // Gives up after 300 × 50 ms, about 15 s. The size check matters because a shell redirection
  // creates the file empty before echo fills it, and reading at that moment would give an empty
  // mark.
  for (int i = 0; i < 300; ++i) {
    if (fs::exists(ruta) && fs::file_size(ruta) > 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// A stand-in for the running terminal: it lives a moment, leaves a mark as
// it ends, and is reaped at once so its id stops answering.
struct Terminal {
  pid_t pid = -1;
  std::jthread recolector;
};
Terminal terminalQueTermina(const std::string& marcaFin) {
  // The mark's path travels as $0, outside the command text, so its characters are not parsed as
  // shell code.
  std::vector<std::string> argv = {"/bin/sh", "-c", "sleep 0.5; echo fin > \"$0\"", marcaFin};
  std::vector<char*> c;
  // These pointers refer to the strings inside argv, which must therefore stay alive and unmoved
  // until posix_spawn has returned.
  for (auto& a : argv) c.push_back(a.data());
  c.push_back(nullptr);
  Terminal t;
  if (posix_spawn(&t.pid, c[0], nullptr, nullptr, c.data(), environ) != 0) return {};
  // The id is captured by value because t leaves this function. Until waitpid collects the child
  // it stays a zombie, and a zombie's id still answers kill(pid, 0).
  t.recolector = std::jthread([pid = t.pid] {
    int st;
    ::waitpid(pid, &st, 0);
  });
  return t;
}

TEST(RelevoActualizacion, EsperaAlTerminalReemplazaElProgramaYLoArrancaSinInterpretarSusRutas) {
  // Names a spliced script would run as commands or break on.
  const std::string nombres[] = {"tarvo-pos", "Tarvo POS/tarvo pos", "-n", "$(touch PWNED)", "a'b\"c`touch PWNED`;d"};
  for (const auto& nombre : nombres) {
    SCOPED_TRACE(nombre);
    pruebas::CarpetaTemporal tmp;
    const std::string privada = tmp / "privada $HOME";
    const std::string fin = tmp / "terminal-terminado";
    const std::string marca = tmp / "nuevo-arrancado";
    ASSERT_TRUE(fs::create_directories(privada));
    // One of the names holds a slash, so the program's own folder is created from parent_path
    // rather than assumed to be "instalado".
    const fs::path programa = tmp.ruta() / "instalado" / nombre;
    fs::create_directories(programa.parent_path());
    escribir(programa.string(), "viejo", 0755);

    const std::string paquete = privada + "/tarvo-pos-setup.exe";
    // The new program is itself a script that reports whether the terminal's end mark existed when
    // it started: "despues" if so, "antes" if it was launched too early.
    const std::string nuevo = "#!/bin/sh\nif [ -f '" + fin + "' ]; then echo despues; else echo antes; fi > '" + marca +
                              "'\n# " + std::string(2000, 'x') + "\n";
    escribir(paquete, nuevo, 0700);
    const std::string guion = privada + "/tarvo_updater.sh";
    escribir(guion, guionRelevo(), 0700);

    Terminal terminal = terminalQueTermina(fin);
    ASSERT_GT(terminal.pid, 0);
    ASSERT_TRUE(lanzarDesacoplado({"/bin/sh", guion, std::to_string(terminal.pid), paquete, programa.string()}));

    ASSERT_TRUE(esperarArchivo(marca)) << "el programa nuevo no arrancó";
    EXPECT_EQ(pruebas::leerArchivo(marca), "despues\n");  // only once the terminal had ended
    EXPECT_EQ(pruebas::leerArchivo(programa.string()), nuevo);
    // The package was written as 0700, so 0755 here shows that the installed program gets its own
    // mode and does not keep the package's.
    EXPECT_EQ(fs::status(programa).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    // The new program can write its mark before the script has removed itself, so the removal gets
    // up to 100 × 20 ms, 2 s, to happen.
    for (int i = 0; i < 100 && fs::exists(guion); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(fs::exists(guion)) << "el relevo debe borrarse a sí mismo";
    EXPECT_TRUE(fs::exists(paquete));
    for (const auto& d : fs::recursive_directory_iterator(tmp.ruta())) {
      EXPECT_NE(d.path().filename(), "PWNED") << d.path();
      EXPECT_EQ(d.path().filename().string().find(".nuevo."), std::string::npos) << d.path();
    }
    // A relative path: a command run from one of the names would create the file in the working
    // directory, which the walk over the temporary folder does not cover.
    EXPECT_FALSE(fs::exists("PWNED"));
  }
}

TEST(RelevoActualizacion, ConElTerminalYaTerminadoInstalaSinEsperar) {
  pruebas::CarpetaTemporal tmp;
  const std::string marca = tmp / "arrancado";
  const std::string programa = tmp / "tarvo-pos";
  escribir(programa, "viejo", 0755);
  const std::string paquete = tmp / "paquete";
  escribir(paquete, "#!/bin/sh\necho arriba > '" + marca + "'\n", 0700);
  const std::string guion = tmp / "tarvo_updater.sh";
  escribir(guion, guionRelevo(), 0700);

  Terminal ido = terminalQueTermina(tmp / "fin");
  // The mark is written while the shell is still running, so its presence alone does not prove
  // that the process is gone; the join below does.
  ASSERT_TRUE(esperarArchivo(tmp / "fin"));
  ido.recolector.join();  // reaped: its id no longer answers
  ASSERT_TRUE(lanzarDesacoplado({"/bin/sh", guion, std::to_string(ido.pid), paquete, programa}));
  ASSERT_TRUE(esperarArchivo(marca));
  EXPECT_EQ(pruebas::leerArchivo(marca), "arriba\n");
}

TEST(RelevoActualizacion, ElRelevoArrancaEnSuPropiaSesionSinHeredarNuestrosDescriptores) {
  pruebas::CarpetaTemporal tmp;
  // A descriptor without close-on-exec, like the bridge's listening socket.
  int fd = ::open(tmp.ruta().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // dup2 leaves close-on-exec off on the copy, and the fixed number 47 lets the shell look for it
  // under /proc by name.
  ASSERT_EQ(::dup2(fd, 47), 47);
  ::close(fd);
  const std::string salida = tmp / "salida";
  // The session id is the sixth field of /proc/PID/stat, so read discards five fields, keeps one
  // and lets the last _ swallow the rest.
  ASSERT_TRUE(lanzarDesacoplado(
      {"/bin/sh", "-c",
       "read -r _ _ _ _ _ sid _ < /proc/$$/stat; "
       "if [ -e /proc/$$/fd/47 ]; then d=abierto; else d=cerrado; fi; echo \"$d $sid $$\" > \"$0\"",
       salida}));
  ::close(47);
  ASSERT_TRUE(esperarArchivo(salida));
  std::istringstream linea(pruebas::leerArchivo(salida));
  std::string descriptor, sesion, pid;
  linea >> descriptor >> sesion >> pid;
  EXPECT_EQ(descriptor, "cerrado");
  // A process whose session id equals its own id leads that session, which is what setsid leaves
  // behind.
  EXPECT_EQ(sesion, pid);
}

}  // namespace
}  // namespace tarvo
