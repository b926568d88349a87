/*
 * Runs the download-and-install path end to end against loopback servers with real Ed25519
 * signatures, and checks what the page hears, what lands on disk and which arguments reach the
 * launcher. The fixture fills an EntornoInstalacion with a temporary folder, a fresh key, a
 * stepped clock and callbacks that record instead of acting, so the happy path starts no process
 * and ends no program. Tests publish a package with its signature, call descargar and then read
 * the recorded events, launches and requests. Those records build up across calls, so a test that
 * downloads more than once clears what it is about to compare.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "core/actualizacion/instalar.h"
#include "core/tests/actualizacion_entorno.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

// Must match the bucket and object name used in publicar. With ".sig" added it also names the
// signature, for counting requests and for injecting faults.
constexpr const char* kRuta = "/storage/v1/object/public/pos-releases/tarvo-pos-setup.exe";

// Permission bits only. If stat fails the struct stays zeroed and the result is 0, so a missing
// file fails a comparison with 0700.
unsigned modo(const std::string& ruta) {
  struct stat st {};
  ::stat(ruta.c_str(), &st);
  return st.st_mode & 0777;
}

// A plain server for what the stand-in does not do: bodies without a
// length, and redirects.
class ServidorCrudo {
 public:
  ServidorCrudo() {
    // The port is bound before the thread starts, so puerto_ is already settled when url() is
    // first called.
    puerto_ = srv_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server stops, hence the thread. The constructor then
    // waits for is_running, so that a test's first request finds a server that is accepting.
    hilo_ = std::thread([this] { srv_.listen_after_bind(); });
    while (!srv_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~ServidorCrudo() {
    // stop() makes listen_after_bind return. Without it the join would wait forever, and without
    // the join the destruction of a joinable thread would end the process.
    srv_.stop();
    hilo_.join();
  }
  httplib::Server& srv() { return srv_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

 private:
  httplib::Server srv_;
  int puerto_ = 0;
  std::thread hilo_;
};

// Members are public because the case table changes them through a DescargaTest&. A test body
// belongs to a derived class, which cannot reach protected members through a reference to the
// base.
class DescargaTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    publicar(paquete);
    e.carpetaTemporal = tmp.ruta().string();
    // The space in the folder name matters: the path has to reach argv[4] as one whole argument,
    // which a command line split on blanks would not give.
    e.programa = tmp / "bin dir/tarvo-pos";
    e.clavePublica = clave.publicaBase64();
    e.pid = 4242;
    e.timeout = 20s;
    // Both vectors grow together, so one index serves an event and its time. The clock counts a
    // call after computing its reading, hence the minus one: after three calls at 100 ms the last
    // reading was 200 ms, not 300.
    e.progreso = [this](const UpdateProgress& p) {
      eventos.push_back(p);
      momentos.push_back((llamadasReloj - 1) * pasoReloj);
    };
    // Time moves only when it is read, one step per call, so the throttling tests don't depend on
    // how fast the machine is. With a step of 0 it stands still.
    e.reloj = [this] { return std::chrono::steady_clock::time_point{} + (llamadasReloj++) * pasoReloj; };
    e.lanzar = [this](const std::vector<std::string>& argv) -> Resultado<void> {
      lanzados.push_back(argv);
      return {};
    };
    e.alTerminar = [this] { ++terminados; };
  }

  // An empty firma means "sign datos now", so this cannot publish a package without a signature;
  // that case injects a 404 on the signature's path instead.
  void publicar(const std::string& datos, const std::string& firma = {}) {
    nube.ponerObjeto("pos-releases", "tarvo-pos-setup.exe", datos);
    nube.ponerObjeto("pos-releases", "tarvo-pos-setup.exe.sig", firma.empty() ? clave.firmar(datos) : firma);
  }
  std::string url() const { return nube.url() + kRuta; }
  // The default address is left empty, so the download can only come from u.
  Resultado<void> descargar(const std::string& u) { return descargarEInstalar(u, "", e); }

  std::vector<UpdateProgress> conEstado(const std::string& estado) const {
    std::vector<UpdateProgress> r;
    for (const auto& p : eventos)
      if (p.status == estado) r.push_back(p);
    return r;
  }
  // Events that carry bytes: the start notice has none.
  std::vector<UpdateProgress> avances() const {
    std::vector<UpdateProgress> r;
    for (const auto& p : conEstado("downloading"))
      if (p.message != "Iniciando descarga...") r.push_back(p);
    return r;
  }
  // Walks subfolders too, since the package and script live in a folder below the temporary one.
  // Directories themselves are not listed.
  std::vector<fs::path> archivosTemporales() const {
    std::vector<fs::path> r;
    for (const auto& d : fs::recursive_directory_iterator(tmp.ruta()))
      if (d.is_regular_file()) r.push_back(d.path());
    return r;
  }

  pruebas::CarpetaTemporal tmp;
  nube_local::NubeLocal nube;
  pruebas::ClaveEditor clave;
  std::string paquete = pruebas::paquetePrueba(300000);
  EntornoInstalacion e;
  std::vector<UpdateProgress> eventos;
  std::vector<std::chrono::milliseconds> momentos;  // the clock's last reading at each event
  std::vector<std::vector<std::string>> lanzados;
  int terminados = 0;
  int llamadasReloj = 0;
  // Above the 80 ms limit by default, so two readings in a row are already far enough apart for
  // another report.
  std::chrono::milliseconds pasoReloj{100};
  // -1 means no socket was opened; 0 would be a valid descriptor.
  int sinEscucha = -1;
  void TearDown() override {
    // Closed only after the test body, so the port stays taken while the download tries to connect
    // to it.
    if (sinEscucha >= 0) ::close(sinEscucha);
  }
};

TEST_F(DescargaTest, UnPaqueteFirmadoQuedaPrivadoYPasaAlRelevoConSusRutasComoArgumentos) {
  auto r = descargar(url());
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;

  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.front().status, "downloading");
  EXPECT_EQ(eventos.front().message, "Iniciando descarga...");
  // Compared as JSON to fix the field names the page reads, and that the total starts at 0 and not
  // at the -1 used for an unknown length.
  EXPECT_EQ(Json(eventos.front()), Json::parse(R"({"percent":0,"bytes":0,"total":0,"status":"downloading",
                                                 "message":"Iniciando descarga..."})"));
  const auto& fin = eventos.back();
  EXPECT_EQ(fin.status, "installing");
  EXPECT_EQ(fin.percent, 100);
  EXPECT_EQ(fin.bytes, 300000);
  EXPECT_EQ(fin.total, 300000);
  EXPECT_EQ(fin.message, "Instalando actualización y reiniciando sistema...");
  EXPECT_TRUE(conEstado("error").empty());

  ASSERT_EQ(lanzados.size(), 1u);
  const auto& argv = lanzados[0];
  ASSERT_EQ(argv.size(), 5u);
  // The order is shell, script, process id, package, program. The script reads its arguments by
  // position, so a change here has to be matched there.
  EXPECT_EQ(argv[0], "/bin/sh");
  EXPECT_EQ(argv[2], "4242");
  EXPECT_EQ(argv[4], e.programa);
  fs::path guion = argv[1], instalador = argv[3];
  EXPECT_EQ(guion.filename(), "tarvo_updater.sh");
  EXPECT_EQ(instalador.filename(), "tarvo-pos-setup.exe");
  // One private folder of its own for the package and the script.
  EXPECT_EQ(guion.parent_path(), instalador.parent_path());
  // Exactly one level below the temporary folder: the files are not dropped straight into the
  // shared directory.
  EXPECT_EQ(instalador.parent_path().parent_path(), tmp.ruta());
  EXPECT_EQ(modo(instalador.parent_path().string()), 0700u);
  EXPECT_EQ(modo(instalador.string()), 0700u);
  EXPECT_EQ(modo(guion.string()), 0700u);
  EXPECT_EQ(pruebas::leerArchivo(instalador.string()), paquete);
  // The script on disk must be the text of guionRelevo() byte for byte: the paths travel as
  // arguments and are not written into it.
  EXPECT_EQ(pruebas::leerArchivo(guion.string()), guionRelevo());
  // Called once on success. The failure table below expects 0, because a program that ended
  // without a relay would not come back.
  EXPECT_EQ(terminados, 1);

  // Asked as a package with its signature beside it.
  EXPECT_EQ(nube.solicitudes("GET", kRuta).size(), 1u);
  // One request for each address: checking the signature must not fetch the package a second time.
  EXPECT_EQ(nube.solicitudes("GET", std::string(kRuta) + ".sig").size(), 1u);
  EXPECT_EQ(nube.solicitudes("GET", kRuta)[0].cabecera("User-Agent"), "TarvoPOS/1.0.99");
}

// The three steps cover the throttle's range. At 0 ms no time passes, so only the final report
// gets through; at 30 ms a report needs at least three steps (90 ms) since the one before; at 100
// ms a single step is enough.
TEST_F(DescargaTest, ElAvanceSeReportaComoMuchoCada80msYSiempreAlLlegarAlFinal) {
  for (auto paso : {0ms, 30ms, 100ms}) {
    SCOPED_TRACE(paso.count());
    eventos.clear();
    momentos.clear();
    llamadasReloj = 0;
    pasoReloj = paso;
    ASSERT_TRUE(descargar(url()).has_value());
    // Indices rather than copies, because the matching entry in momentos is needed below.
    std::vector<std::size_t> indices;  // events that carry bytes
    for (std::size_t i = 0; i < eventos.size(); ++i)
      if (eventos[i].status == "downloading" && eventos[i].message != "Iniciando descarga...") indices.push_back(i);
    ASSERT_FALSE(indices.empty());
    if (paso == 0ms) {
      EXPECT_EQ(indices.size(), 1u);  // only the read that reached the end
    }
    std::int64_t antes = 0;
    double porcentajeAntes = 0;
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const auto& p = eventos[indices[k]];
      // Strictly greater, so a final report that repeats the byte count of the one before it would
      // fail, as would a first one with no bytes.
      EXPECT_GT(p.bytes, antes);
      EXPECT_EQ(p.total, 300000);
      EXPECT_GT(p.percent, porcentajeAntes);
      EXPECT_LE(p.percent, 100);
      porcentajeAntes = p.percent;
      // Reads of at most 64 KiB: with every read reported no gap is larger.
      if (paso == 100ms) {
        EXPECT_LE(p.bytes - antes, 65536);
      }
      // The first report has none before it, and the last is sent on reaching the end however
      // little time has passed. Those between must be more than 80 ms apart; exactly 80 is not
      // enough.
      if (k > 0 && k + 1 < indices.size()) {
        EXPECT_GT(momentos[indices[k]] - momentos[indices[k - 1]], 80ms);
      }
      antes = p.bytes;
    }
    if (paso == 100ms) {
      // 300000 / 65536 is 4 in whole numbers, plus 1 for the remainder: at least five reads of 64
      // KiB are needed to carry the package.
      EXPECT_GE(indices.size(), 300000u / 65536u + 1);
    }
    const auto& ultimo = eventos[indices.back()];
    EXPECT_EQ(ultimo.bytes, 300000);
    EXPECT_EQ(ultimo.percent, 100);
    // The divisor is 1048576: 300000 bytes are 0.286, shown as 0.3.
    EXPECT_EQ(ultimo.message, "0.3 MB / 0.3 MB");
  }
}

TEST(PorcentajeDescarga, LaParteQueLlegoDeCeroACien) {
  // 75000 of 300000 gives 25. A total of 0 or -1 gives 0, which avoids a division by zero and a
  // negative percentage when the length is unknown.
  const struct {
    std::int64_t bytes, total;
    double porcentaje;
  } casos[] = {{0, 300000, 0}, {75000, 300000, 25}, {150000, 300000, 50}, {300000, 300000, 100},
               {1, 3, 100.0 / 3}, {500, 0, 0}, {500, -1, 0}};
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(porcentajeDescarga(c.bytes, c.total), c.porcentaje) << c.bytes;
}

TEST_F(DescargaTest, SinLongitudAnunciadaElPorcentajeQuedaEnCeroYElTotalEnMenosUno) {
  ServidorCrudo crudo;
  const std::string grande = pruebas::paquetePrueba(1572864, 'z');  // 1.5 MiB
  crudo.srv().Get("/paquete", [&](const httplib::Request&, httplib::Response& res) {
    // The provider is called again with the count of bytes already sent, so it resumes from that
    // offset. Pieces of 40000 make 39 full ones and a last one of 12864. A chunked body has no
    // Content-Length, which is what leads to the total of -1.
    res.set_chunked_content_provider("application/octet-stream", [&](std::size_t desde, httplib::DataSink& sink) {
      if (desde >= grande.size()) {
        // Ends the chunked body. Returning true without it would only have the provider called
        // again.
        sink.done();
        return true;
      }
      sink.write(grande.data() + desde, std::min<std::size_t>(40000, grande.size() - desde));
      return true;
    });
  });
  crudo.srv().Get("/paquete.sig", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(clave.firmar(grande), "application/octet-stream");
  });
  ASSERT_TRUE(descargar(crudo.url() + "/paquete").has_value());
  auto a = avances();
  ASSERT_FALSE(a.empty());
  for (const auto& p : a) {
    EXPECT_EQ(p.total, -1);
    EXPECT_EQ(p.percent, 0);
  }
  EXPECT_EQ(a.back().bytes, static_cast<std::int64_t>(grande.size()));
  // The unknown total goes through the same formatting: -1 / 1048576 rounds to zero but keeps its
  // sign, so the text reads -0.0. 1572864 bytes are exactly 1.5.
  EXPECT_EQ(a.back().message, "1.5 MB / -0.0 MB");
  EXPECT_EQ(eventos.back().status, "installing");
  // Once the body has ended the size is known, so the closing event carries the real total instead
  // of -1.
  EXPECT_EQ(eventos.back().total, static_cast<std::int64_t>(grande.size()));
}

TEST_F(DescargaTest, UnaDireccionEnBlancoUsaLaDelInstaladorPorDefectoYLasRedireccionesHttpSeSiguen) {
  // Spaces and a tab count as blank, so the second argument is used.
  ASSERT_TRUE(descargarEInstalar("  \t", url(), e).has_value());
  EXPECT_EQ(nube.solicitudes("GET", kRuta).size(), 1u);

  // The signature is looked for beside the address asked, query kept apart.
  ServidorCrudo crudo;
  // Only the package is redirected to the other server; its signature is answered here, under the
  // first address.
  crudo.srv().Get("/ultima", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(url()); });
  crudo.srv().Get("/ultima.sig", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(clave.firmar(paquete), "application/octet-stream");
  });
  lanzados.clear();
  // The signature must be asked as /ultima.sig. Adding ".sig" to the end of the whole address
  // would leave the path at /ultima and bring back the package in place of its signature.
  auto r = descargar(crudo.url() + "/ultima?canal=estable");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(lanzados.size(), 1u);
  // The count is cumulative: one request from the default address above and one through the
  // redirect.
  EXPECT_EQ(nube.solicitudes("GET", kRuta).size(), 2u);
}

// Every way the road can fail short of the updater: what the page hears,
// what the call returns, and that nothing was started.
TEST_F(DescargaTest, NingunFalloLanzaElRelevo) {
  ServidorCrudo crudo;
  crudo.srv().Get("/a-archivo", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/passwd");
  });
  pruebas::ClaveEditor otra;
  const std::string corrupto = "El archivo descargado está incompleto o corrupto";
  // A regex, hence the escaped parentheses. The size is the full one, so these packages arrived
  // whole and were refused afterwards.
  const std::string invalido = "instalador descargado inválido \\(300000 bytes\\)";

  // preparar runs after the common reset and changes only what its case is about. An empty aviso
  // states that no error event may be sent, so the failure shows only in the returned error.
  struct Caso {
    const char* nombre;
    std::function<std::string(DescargaTest&)> preparar;  // returns the address
    std::string error;                                   // a regex over the error
    std::string aviso;                                   // a regex over the error event; "" = none
  };
  const Caso casos[] = {
      {"paquete corto",
       [](DescargaTest& t) {
         // publicar signs these bytes too, so the signature is good and only the size can be the
         // reason for the refusal.
         t.publicar(pruebas::paquetePrueba(50000));
         return t.url();
       },
       "instalador descargado inválido \\(50000 bytes\\)", corrupto},
      {"firma de otra clave",
       [&](DescargaTest& t) {
         t.publicar(t.paquete, otra.firmar(t.paquete));
         return t.url();
       },
       invalido, corrupto},
      {"paquete alterado tras firmar",
       [](DescargaTest& t) {
         std::string alterado = t.paquete;
         // One flipped bit leaves the size as it was, so only the signature check can notice.
         alterado[123456] ^= 1;
         t.publicar(alterado, t.clave.firmar(t.paquete));
         return t.url();
       },
       invalido, corrupto},
      {"firma ausente",
       [](DescargaTest& t) {
         t.nube.fallar("GET", std::string(kRuta) + ".sig", Falla{.estado = 404});
         return t.url();
       },
       invalido, corrupto},
      {"firma truncada",
       [](DescargaTest& t) {
         t.publicar(t.paquete, t.clave.firmar(t.paquete).substr(0, 63));
         return t.url();
       },
       invalido, corrupto},
      {"sin clave pública configurada",
       [](DescargaTest& t) {
         // With no key the package must be refused, not accepted unchecked, even though its
         // signature is good.
         t.e.clavePublica.clear();
         return t.url();
       },
       invalido, corrupto},
      {"estado 404", [](DescargaTest& t) { return t.nube.url() + "/storage/v1/object/public/pos-releases/otro.exe"; },
       "HTTP 404 al descargar instalador", "El servidor retornó HTTP 404"},
      {"servidor caído",
       [](DescargaTest& t) {
         // A socket bound and never listening, kept for the test: nobody
         // can take its port, and a connection to it is refused.
         t.sinEscucha = ::socket(AF_INET, SOCK_STREAM, 0);
         // The port stays 0, so the system picks a free one at bind and getsockname reads it back
         // for the address.
         sockaddr_in dir{};
         dir.sin_family = AF_INET;
         dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         socklen_t largo = sizeof dir;
         ::bind(t.sinEscucha, reinterpret_cast<sockaddr*>(&dir), largo);
         ::getsockname(t.sinEscucha, reinterpret_cast<sockaddr*>(&dir), &largo);
         return "http://127.0.0.1:" + std::to_string(ntohs(dir.sin_port)) + "/paquete";
       },
       "error al iniciar descarga: GET http://127\\.0\\.0\\.1:[0-9]+/paquete: conexión rechazada por el servidor",
       "Fallo de red: GET .*conexión rechazada por el servidor"},
      {"esquema file", [](DescargaTest&) { return std::string("file:///etc/passwd"); },
       "error al iniciar descarga: .*solo se admiten direcciones http y https", "Fallo de red: .*"},
      // Not followed: the redirect itself is the answer.
      {"redirección a file", [&](DescargaTest&) { return crudo.url() + "/a-archivo"; },
       "HTTP 302 al descargar instalador", "El servidor retornó HTTP 302"},
      {"conexión cortada a mitad",
       [](DescargaTest& t) {
         t.nube.fallar("GET", kRuta, Falla{.cortarAMitad = true});
         return t.url();
       },
       "error de lectura en stream: .*error de red.*", ""},
      {"carpeta temporal inexistente",
       [](DescargaTest& t) {
         t.e.carpetaTemporal = t.tmp / "no-existe";
         return t.url();
       },
       "error creando archivo: .*", "Error creando archivo temporal en disco"},
      {"el relevo no arranca",
       [](DescargaTest& t) {
         // The launch comes after the "installing" event, so this is the one case where the page
         // has already heard it, as the check in the loop allows.
         t.e.lanzar = [](const std::vector<std::string>&) -> Resultado<void> { return fallo("sin /bin/sh"); };
         return t.url();
       },
       "error iniciando proceso de instalación: sin /bin/sh", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Faults, objects, key and folder are put back before each case, since the case before may
    // have changed them and its leftovers would decide this one.
    nube.quitarFallas();
    publicar(paquete);
    eventos.clear();
    lanzados.clear();
    terminados = 0;
    e.clavePublica = clave.publicaBase64();
    e.carpetaTemporal = tmp.ruta().string();
    // The last case swaps the launcher for one that fails and records nothing; the recording one
    // is restored at the end of the turn.
    auto lanzarOriginal = e.lanzar;

    auto r = descargar(c.preparar(*this));
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(std::regex_match(r.error().mensaje, std::regex(c.error))) << r.error().mensaje;
    auto errores = conEstado("error");
    if (c.aviso.empty()) {
      EXPECT_TRUE(errores.empty());
    } else {
      // Exactly one error event, and nothing after it, so the page ends on the failure.
      ASSERT_EQ(errores.size(), 1u);
      EXPECT_TRUE(std::regex_match(errores[0].message, std::regex(c.aviso))) << errores[0].message;
      EXPECT_EQ(eventos.back().status, "error");
    }
    EXPECT_TRUE(conEstado("installing").empty() || std::string(c.nombre) == "el relevo no arranca");
    EXPECT_TRUE(lanzados.empty());
    EXPECT_EQ(terminados, 0);
    e.lanzar = lanzarOriginal;
  }
}

TEST_F(DescargaTest, UnPaqueteRechazadoSeBorraYNoQuedaNadaEjecutable) {
  pruebas::ClaveEditor otra;
  publicar(paquete, otra.firmar(paquete));
  ASSERT_FALSE(descargar(url()).has_value());
  // Neither the package nor the script may remain. An empty folder left behind is not counted.
  for (const auto& p : archivosTemporales()) ADD_FAILURE() << "quedó " << p;

  // The same package passes with the key given as PEM.
  publicar(paquete);
  e.clavePublica = clave.publicaPem();
  ASSERT_TRUE(descargar(url()).has_value());
  EXPECT_EQ(lanzados.size(), 1u);
}

}  // namespace
}  // namespace tarvo
