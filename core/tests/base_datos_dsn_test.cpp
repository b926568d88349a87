#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base_datos/dsn.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::bd {
namespace {

constexpr const char* kMem = "_pragma=foreign_keys(1)&_pragma=busy_timeout(10000)";
constexpr const char* kArch =
    "_pragma=foreign_keys(1)&_pragma=journal_mode(WAL)&_pragma=synchronous(NORMAL)&_pragma=busy_timeout(10000)";

TEST(TextoConexion, CasosDeRuta) {
  pruebas::CarpetaTemporal dir;
  // The working directory belongs to the whole process, so it is put back at the end, before the
  // temporary folder goes away.
  const auto anterior = std::filesystem::current_path();
  std::filesystem::create_directories(dir.ruta() / "trabajo");
  std::filesystem::current_path(dir.ruta() / "trabajo");
  const std::string cwd = std::filesystem::current_path().string();  // plain characters only: mkdtemp's
  const std::string M = kMem, A = kArch;

  struct Caso {
    std::string ruta, esperado;
  } casos[] = {
      {"", "file::memory:?" + M},
      {"   \t", "file::memory:?" + M},
      {":memory:", "file::memory:?" + M},
      {"  :memory:  ", "file::memory:?" + M},
      {"file::memory:", "file::memory:?" + M},
      {"file::memory:?cache=shared", "file::memory:?cache=shared&" + M},
      {"file:tarvo.db", "file:tarvo.db?" + A},
      {"file:/datos/tarvo.db?mode=rwc", "file:/datos/tarvo.db?mode=rwc&" + A},
      {"/var/lib/tarvo/tarvo_pos.db", "file:///var/lib/tarvo/tarvo_pos.db?" + A},
      {" /var/lib/tarvo/tarvo_pos.db\n", "file:///var/lib/tarvo/tarvo_pos.db?" + A},
      {"/var//lib/./tarvo/../tarvo_pos.db", "file:///var/lib/tarvo_pos.db?" + A},
      {"tarvo_pos.db", "file://" + cwd + "/tarvo_pos.db?" + A},
      {"./datos/../tarvo_pos.db", "file://" + cwd + "/tarvo_pos.db?" + A},
      {"datos\\tarvo_pos.db", "file://" + cwd + "/datos/tarvo_pos.db?" + A},
      {"/home/caja/Mis Datos/año 2024.db", "file:///home/caja/Mis%20Datos/a%C3%B1o%202024.db?" + A},
      {"/datos/a?b#c%d.db", "file:///datos/a%3Fb%23c%25d.db?" + A},
      {"/datos/$&+,:;=@-_.~!*'().db", "file:///datos/$&+,:;=@-_.~%21%2A%27%28%29.db?" + A},
      {"C:\\Datos\\tarvo_pos.db", "file:///C:/Datos/tarvo_pos.db?" + A},
      {"d:/Program Files/Tarvo/tarvo_pos.db", "file:///d:/Program%20Files/Tarvo/tarvo_pos.db?" + A},
  };
  for (const auto& c : casos) EXPECT_EQ(buildSQLiteDSN(c.ruta), c.esperado) << "ruta: [" << c.ruta << "]";
  std::filesystem::current_path(anterior);
}

}  // namespace
}  // namespace tarvo::bd
