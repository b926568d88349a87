// The credential stores: the protected file, and the Secret Service when the
// session has one (run under dbus-run-session with an unlocked keyring;
// skipped otherwise).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::credenciales {
namespace {

// Missing apart from stored empty, replacement, removal.
void comprobarAlmacen(Almacen& a) {
  const std::string k = "TarvoPOS_Prueba";
  (void)a.borrar(k);
  auto v = a.leer(k);
  ASSERT_TRUE(v) << v.error().mensaje;
  EXPECT_FALSE(v->has_value());
  ASSERT_TRUE(a.guardar(k, ""));
  v = a.leer(k);
  ASSERT_TRUE(v && v->has_value());
  EXPECT_EQ(**v, "");
  ASSERT_TRUE(a.guardar(k, "eyJ.ñ token\n"));
  EXPECT_EQ(a.leer(k)->value_or("<nada>"), "eyJ.ñ token\n");
  ASSERT_TRUE(a.borrar(k));
  ASSERT_TRUE(a.borrar(k));  // nothing stored is fine
  EXPECT_FALSE(a.leer(k)->has_value());
}

TEST(Credenciales, ArchivoProtegido) {
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "TarvoPOS/credenciales.json";
  auto a = almacenArchivo(ruta);
  comprobarAlmacen(*a);
  ASSERT_TRUE(a->guardar("x", "secreto"));
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.ruta() / "TarvoPOS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Another process (a new store on the same file) sees it.
  EXPECT_EQ(almacenArchivo(ruta)->leer("x")->value_or(""), "secreto");
  // A damaged file reads as an error (its handling: credenciales_fallos_test).
  std::ofstream(ruta) << "{roto";
  EXPECT_FALSE(a->leer("x"));
}

TEST(Credenciales, ArchivoQueNoSePuedeEscribirEsUnError) {
  pruebas::CarpetaTemporal dir;
  std::ofstream(dir / "bloqueo") << "";
  auto a = almacenArchivo(dir / "bloqueo/credenciales.json");  // its folder is a file
  auto r = a->guardar("x", "secreto-123");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje.find("secreto-123"), std::string::npos);
}

TEST(Credenciales, EnMemoriaRefrescaConCadaEscritura) {
  pruebas::CarpetaTemporal dir;
  const std::string ruta = dir / "c.json";
  auto a = almacenEnMemoria(almacenArchivo(ruta));
  comprobarAlmacen(*a);
  ASSERT_TRUE(a->guardar("k", "uno"));
  ASSERT_TRUE(almacenArchivo(ruta)->guardar("k", "de-otro-proceso"));
  EXPECT_EQ(a->leer("k")->value_or(""), "uno");  // kept in memory
  ASSERT_TRUE(a->guardar("k", "dos"));
  EXPECT_EQ(a->leer("k")->value_or(""), "dos");
  EXPECT_EQ(almacenArchivo(ruta)->leer("k")->value_or(""), "dos");
}

TEST(Credenciales, SecretServiceDeLaSesion) {
  auto ss = almacenSecretService();
  if (!ss) GTEST_SKIP() << "sin almacén de secretos en esta sesión";
  comprobarAlmacen(*ss);
  pruebas::CarpetaTemporal dir;
  auto con = almacenConRespaldo(almacenSecretService(), almacenArchivo(dir / "c.json"));
  comprobarAlmacen(*con);
  ASSERT_TRUE(con->guardar("TarvoPOS_Prueba2", "valor"));
  EXPECT_FALSE(almacenArchivo(dir / "c.json")->leer("TarvoPOS_Prueba2")->has_value());  // kept by the service
  EXPECT_EQ(ss->leer("TarvoPOS_Prueba2")->value_or(""), "valor");
  ASSERT_TRUE(con->borrar("TarvoPOS_Prueba2"));
}

}  // namespace
}  // namespace tarvo::credenciales
