// Pruning old backups: by modification time, only backup files, never the
// newest, and what a dead backup process left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/respaldos/respaldos.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using pruebas::CarpetaTemporal;

// A file (or folder) aged `dias` days.
void crear(const fs::path& p, double dias, bool carpeta = false) {
  // The content comes first and the age last, since writing the file would set its time back to
  // now.
  if (carpeta) fs::create_directory(p); else std::ofstream(p) << "x";
  // Counting in double allows part days: 9.5 days is 820800 seconds. The cast is needed because
  // the file clock counts in its own ticks.
  auto hace = std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(dias * 86400));
  fs::last_write_time(p, fs::file_time_type::clock::now() - hace);
}

// A set makes the result independent of directory order, and comparing it whole catches a file
// wrongly deleted as well as one wrongly kept.
std::set<std::string> quedan(const fs::path& carpeta) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(carpeta)) n.insert(e.path().filename().string());
  return n;
}

// With a limit of 10 days the files aged 20 and 12 go and the one aged 3 stays. The one aged 12
// has no date in its name, so its age can come only from the modification time.
TEST(RespaldoRetencionTest, BorraSoloRespaldosViejosPorFechaDeModificacion) {
  CarpetaTemporal c;
  crear(c.ruta() / "tarvobackup_2026-11-20_0900.db", 20);
  crear(c.ruta() / "tarvobackup_2026-12-11_0900.db", 3);
  crear(c.ruta() / "tarvobackup_nombre-libre.db", 12);
  crear(c.ruta() / "tarvo_pos.db", 40);             // another database: never
  crear(c.ruta() / "tarvobackup_2026-01-01.txt", 40);
  crear(c.ruta() / "tarvobackup_carpeta.db", 40, true);
  crear(c.ruta() / "objetivo.bin", 40);
  // The target is 40 days old, so following the link would make it look like an expired backup.
  // Both link and target must stay.
  fs::create_symlink(c.ruta() / "objetivo.bin", c.ruta() / "tarvobackup_enlace.db");

  enforceRetentionPolicyDays(c.ruta().string(), 10);

  EXPECT_EQ(quedan(c.ruta()), (std::set<std::string>{"tarvobackup_2026-12-11_0900.db", "tarvo_pos.db",
                                                     "tarvobackup_2026-01-01.txt", "tarvobackup_carpeta.db",
                                                     "objetivo.bin", "tarvobackup_enlace.db"}));
}

// Zero or less falls back to 10 days: the files aged 5 and 9.5 stay and the one aged 15 goes.
// Taken literally, 0 would also expire the 9.5 one.
TEST(RespaldoRetencionTest, UnaRetencionDeCeroOMenosValeDiezDias) {
  for (int dias : {0, -1, -365}) {
    CarpetaTemporal c;
    crear(c.ruta() / "tarvobackup_a.db", 5);
    crear(c.ruta() / "tarvobackup_b.db", 9.5);
    crear(c.ruta() / "tarvobackup_c.db", 15);
    enforceRetentionPolicyDays(c.ruta().string(), dias);
    EXPECT_EQ(quedan(c.ruta()), (std::set<std::string>{"tarvobackup_a.db", "tarvobackup_b.db"})) << dias;
  }
}

// All three are past the limit of 10. The one aged 50 is kept because its path is passed as just
// written, the one aged 30 because it is the newest of the others, and the one aged 60 goes.
TEST(RespaldoRetencionTest, NuncaBorraElMasNuevoNiElRecienEscrito) {
  CarpetaTemporal c;
  crear(c.ruta() / "tarvobackup_recien.db", 50);  // a clock set back when it was written
  crear(c.ruta() / "tarvobackup_nuevo.db", 30);
  crear(c.ruta() / "tarvobackup_viejo.db", 60);
  enforceRetentionPolicyDays(c.ruta().string(), 10, (c.ruta() / "tarvobackup_recien.db").string());
  EXPECT_EQ(quedan(c.ruta()), (std::set<std::string>{"tarvobackup_recien.db", "tarvobackup_nuevo.db"}));
}

TEST(RespaldoRetencionTest, ElRespaldoPodaConSuRetencionCuandoEstaPedido) {
  for (bool podar : {false, true}) {
    pruebas::Caja caja;
    const fs::path carpeta = caja.carpeta.ruta() / "r";
    fs::create_directory(carpeta);
    crear(carpeta / "tarvobackup_2026-10-01_1200.db", 8);
    crear(carpeta / "tarvobackup_2026-09-01_1200.db", 40);
    // With 7 days of retention both planted files, aged 8 and 40, are expired, so only the flag
    // decides whether they stay.
    ASSERT_TRUE(SaveBackupConfig(caja.app, {.Ubicacion = carpeta, .EliminarAntiguos = podar, .DiasRetencion = 7}));
    const std::string nuevo = BackupDatabase(caja.app);
    ASSERT_TRUE(fs::exists(nuevo)) << nuevo;
    std::set<std::string> esperado{fs::path(nuevo).filename().string()};
    if (!podar) esperado.insert({"tarvobackup_2026-10-01_1200.db", "tarvobackup_2026-09-01_1200.db"});
    EXPECT_EQ(quedan(carpeta), esperado) << podar;
  }
}

TEST(RespaldoRetencionTest, LasCopiasInconclusasDeProcesosMuertosSeBorran) {
  // The child ends at once with _exit, which skips the exit handlers inherited from the test.
  // Until waitpid collects it, its pid would still count as existing.
  pid_t muerto = ::fork();
  if (muerto == 0) ::_exit(0);
  ASSERT_GT(muerto, 0);
  int st;
  ::waitpid(muerto, &st, 0);
  // The name carries the final name, the pid, a random part and the machine. The pid means
  // something only on the machine that wrote it.
  auto parcial = [](pid_t pid, const std::string& equipo = equipoLocal()) {
    return ".tarvobackup_2026-12-14_0938.db." + std::to_string(pid) + "-Ab3xYz." + equipo + ".parcial";
  };

  CarpetaTemporal c;
  crear(c.ruta() / parcial(muerto), 0);
  crear(c.ruta() / parcial(::getpid()), 0);  // this process may still be writing it
  crear(c.ruta() / parcial(1), 0);           // a live process
  crear(c.ruta() / parcial(muerto, "otra-caja"), 0);  // another till sharing the folder
  crear(c.ruta() / (parcial(muerto, "otra-caja") + "-journal"), 0);
  crear(c.ruta() / (parcial(muerto) + "-journal"), 0);
  // Pid 1 is alive here but the name belongs to another machine, so age decides: at 2 days it
  // goes, while the fresh copies from that machine stay.
  crear(c.ruta() / ".tarvobackup_2026-12-01_0800.db.1-Zz9zZz.otra-caja.parcial", 2);  // abandoned long ago
  crear(c.ruta() / "tarvobackup_2026-12-14_0938.db", 0);

  limpiarRespaldosInconclusos(c.ruta().string());
  EXPECT_EQ(quedan(c.ruta()),
            (std::set<std::string>{parcial(::getpid()), parcial(1), parcial(muerto, "otra-caja"),
                                   parcial(muerto, "otra-caja") + "-journal", "tarvobackup_2026-12-14_0938.db"}));
}

}  // namespace
}  // namespace tarvo
