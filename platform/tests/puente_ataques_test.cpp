// The bridge under hostile callers: bodies no operation should see, and
// strangers who open connections and send nothing or send it slowly.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/aleatorio.h"
#include "platform/puente/servidor.h"
#include "tests_comun/socket_crudo.h"

namespace tarvo::puente {
namespace {

using namespace std::chrono_literals;
using pruebas::Socket;

// Runs a real ServidorPuente on the loopback address and sends it malformed, oversized and slow
// traffic, using httplib for whole requests and raw sockets where the framing or timing of the
// bytes matters. The fixture's three operations raise a shared counter, which shows whether a
// request got as far as an operation. Several tests end with a normal call to check that the
// server still answers. The helper here puts niveles opening characters before the centre and as
// many closing ones after it, so the text nests exactly that deep.
std::string anidado(int niveles, char abre, char cierra, std::string_view centro) {
  return std::string(static_cast<std::size_t>(niveles), abre) + std::string(centro) +
         std::string(static_cast<std::size_t>(niveles), cierra);
}

class PuenteAtaquesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes any JSON value, so a refusal of an Eco call concerns the body or its list and not the
    // argument's type.
    ops.agregar("Eco", [this](Json v) {
      ++llamadas;
      return v;
    });
    // The parameter types set the limits the table probes: a signed 64-bit integer, then 0 to 255.
    ops.agregar("Guardar", [this](std::int64_t n, std::uint8_t b) {
      ++llamadas;
      return Json{n, b};
    });
    ops.agregar("Rechazar", [this](std::string texto) -> Resultado<void> {
      ++llamadas;
      return fallo("dirección inválida: " + texto);
    });
    OpcionesServidor o;
    // Port 0 lets the system pick a free one; iniciar returns the port actually bound, which the
    // client below needs.
    o.puerto = 0;
    o.secreto = secretoAleatorioHex(32);
    o.maxCuerpo = 1 << 20;
    // Short, so the tests that wait for slow connections to be cut finish quickly. It also means a
    // test has to finish its headers soon after connecting.
    o.plazoCabeceras = 300ms;
    srv = std::make_unique<ServidorPuente>(ops, std::span<const ArchivoPagina>{}, o);
    auto p = srv->iniciar();
    ASSERT_TRUE(p.has_value()) << p.error().mensaje;
    cli = std::make_unique<httplib::Client>("127.0.0.1", *p);
    cli->set_keep_alive(true);
    cli->set_read_timeout(5, 0);
  }

  httplib::Result llamar(const std::string& op, const std::string& cuerpo,
                         const std::string& tipo = "application/json") {
    return cli->Post(("/api/" + op).c_str(), {{"X-Tarvo-Secreto", srv->secreto()}}, cuerpo, tipo.c_str());
  }

  // Writes the request head by hand, so a test can declare a length that differs from what it
  // sends. Host carries the port because the bridge answers 421 to a Host with another one.
  std::string cabeceras(const std::string& op, std::size_t largo) {
    return "POST /api/" + op + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(srv->puerto()) +
           "\r\nX-Tarvo-Secreto: " + srv->secreto() + "\r\nContent-Length: " + std::to_string(largo) + "\r\n\r\n";
  }

  // Atomic because the operations run on the server's threads while the test reads it. Members are
  // destroyed in reverse order, so the client and the server go before the registry and the
  // counter that the lambdas use.
  std::atomic<int> llamadas{0};
  RegistroOperaciones ops;
  std::unique_ptr<ServidorPuente> srv;
  std::unique_ptr<httplib::Client> cli;
};

// The outer list counts as a level: 63 nested lists inside it make 64 and pass, 64 make 65 and are
// refused. A body that cannot be used as an argument list gives 400, while an argument that does
// not fit its parameter gives 500; neither runs the operation. Whole numbers count by value, so
// 2.0 is accepted as 2, but 1.5 is not, nor is 9223372036854775808, one above the largest signed
// 64-bit integer.
TEST_F(PuenteAtaquesTest, CuerposHostilesSeRechazanSinLlegarALaOperacion) {
  const std::string multipart =
      "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x--\r\n";
  struct Caso {
    const char* nombre;
    std::string op, cuerpo, tipo;
    int estado;
    std::string respuesta;  // empty: not checked
    bool corre;
  } casos[] = {
      {"anidado hasta el límite", "Eco", "[" + anidado(63, '[', ']', "1") + "]", "application/json", 200, "", true},
      {"un nivel de más", "Eco", "[" + anidado(64, '[', ']', "1") + "]", "application/json", 400,
       "los argumentos anidan más de 64 niveles", false},
      {"20.000 listas", "Eco", anidado(20000, '[', ']', ""), "application/json", 400, "", false},
      {"10.000 objetos", "Eco", "[" + [] {
         // Each level opens with several characters, which anidado cannot repeat, so the nested
         // objects are built here.
         std::string s;
         for (int i = 0; i < 10000; ++i) s += "{\"a\":";
         return s + "1" + std::string(10000, '}');
       }() + "]",
       "application/json", 400, "", false},
      {"corchetes dentro de un texto", "Eco", "[\"" + std::string(100, '[') + "\\\"\"]", "application/json", 200, "",
       true},
      {"vacío", "Eco", "", "application/json", 400, "los argumentos deben ser una lista JSON", false},
      {"multipart", "Eco", multipart, "multipart/form-data; boundary=x", 400, "el cuerpo no es JSON válido", false},
      {"formulario", "Eco", "a=1", "application/x-www-form-urlencoded", 400, "el cuerpo no es JSON válido", false},
      {"objeto", "Eco", "{\"a\":1}", "application/json", 400, "los argumentos deben ser una lista JSON", false},
      {"entero en rango", "Guardar", "[-9223372036854775808, 255]", "application/json", 200,
       "[-9223372036854775808,255]", true},
      {"entero como 2.0", "Guardar", "[2.0, 1]", "application/json", 200, "[2,1]", true},
      {"1e19", "Guardar", "[1e19, 1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero", false},
      {"-1e19", "Guardar", "[-1e19, 1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero", false},
      {"2^64-1", "Guardar", "[18446744073709551615, 1]", "application/json", 500,
       "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero", false},
      {"2^63", "Guardar", "[9223372036854775808, 1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero",
       false},
      {"1.5", "Guardar", "[1.5, 1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero", false},
      {"256 en un byte", "Guardar", "[1, 256]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 2 debe ser un número entero", false},
      {"-1 en un byte", "Guardar", "[1, -1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 2 debe ser un número entero", false},
      {"texto por entero", "Guardar", "[\"1\", 1]", "application/json", 500, "argumentos inválidos para Guardar: el argumento 1 debe ser un número entero",
       false},
  };
  for (const auto& c : casos) {
    const int antes = llamadas;
    auto r = llamar(c.op, c.cuerpo, c.tipo);
    // Stops the test if no answer came at all, since the lines below dereference r.
    ASSERT_TRUE(r) << c.nombre;
    EXPECT_EQ(r->status, c.estado) << c.nombre << ": " << r->body.substr(0, 200);
    if (!c.respuesta.empty()) {
      EXPECT_EQ(r->body, c.respuesta) << c.nombre;
    }
    EXPECT_EQ(llamadas - antes, c.corre ? 1 : 0) << c.nombre;
  }
}

TEST_F(PuenteAtaquesTest, UnErrorNoDevuelveUnArgumentoEnorme) {
  // 512 KiB stays under the 1 MiB body limit, so the request reaches the operation and it is the
  // error text that has to be shortened.
  const std::string enorme(512 * 1024, 'x');
  auto r = llamar("Rechazar", Json::array({enorme}).dump());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_TRUE(r->body.starts_with("dirección inválida: xxx")) << r->body.substr(0, 100);
  EXPECT_LE(r->body.size(), 410u);
  // A cut never splits a character (byte 400 falls inside an "ñ" here).
  std::string enies;
  for (int i = 0; i < 50; ++i) enies += "ñ";
  // The error's prefix takes 22 bytes in UTF-8 and the 371 x's bring it to 393. Each ñ takes two
  // bytes, so they start at 393, 395, 397 and 399, and the last of these straddles offset 400. The
  // answer has to drop that one whole and end with the previous ñ and the ellipsis.
  auto corto = llamar("Rechazar", Json::array({std::string(371, 'x') + enies}).dump());
  ASSERT_TRUE(corto);
  EXPECT_TRUE(corto->body.ends_with("ñ…")) << corto->body;
  // dump throws on invalid UTF-8, so this fails if half a character was left behind.
  EXPECT_NO_THROW((void)Json(corto->body).dump());
}

TEST_F(PuenteAtaquesTest, UnCuerpoDeMasRecibeSu413EnCastellano) {
  const std::string esperado = "la petición supera el límite de 1 MB";
  {  // declared too long: refused before it is read
    Socket s(srv->puerto());
    // Declares 5 MiB but sends three bytes of body, so a server that waited for the rest could not
    // answer within the 3 s below.
    ASSERT_TRUE(s.enviar(cabeceras("Eco", 5u << 20) + "[1,"));
    const std::string r = s.leerHastaCierre(3s);
    EXPECT_TRUE(r.starts_with("HTTP/1.1 413")) << r.substr(0, 80);
    EXPECT_NE(r.find(esperado), std::string::npos) << r;
  }
  {  // sent in chunks with no length: refused when it passes the limit
    Socket s(srv->puerto());
    std::string p = "POST /api/Eco HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(srv->puerto()) +
                    "\r\nX-Tarvo-Secreto: " + srv->secreto() + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    ASSERT_TRUE(s.enviar(p));
    const std::string trozo(64 * 1024, ' ');
    char tam[16];
    // A chunk is its size in hexadecimal, a line break, the data and another line break; 65536 is
    // written as 10000. The zero-sized chunk sent after the loop ends the body.
    std::snprintf(tam, sizeof tam, "%zx\r\n", trozo.size());
    // 16 chunks of 64 KiB make exactly 1 MiB, so the 17th passes the limit. The remaining sends
    // still have to succeed.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(s.enviar(tam + trozo + "\r\n"));
    ASSERT_TRUE(s.enviar("0\r\n\r\n"));
    const std::string r = s.leerHastaCierre(3s);
    EXPECT_TRUE(r.starts_with("HTTP/1.1 413")) << r.substr(0, 80);
    EXPECT_NE(r.find(esperado), std::string::npos);
  }
  EXPECT_EQ(llamadas, 0);
  // The refusals must leave the server able to serve a normal call.
  auto bien = llamar("Eco", "[1]");
  ASSERT_TRUE(bien);
  EXPECT_EQ(bien->status, 200);
}

TEST_F(PuenteAtaquesTest, UnCuerpoDeMasEnviadoEnteroRecibeSu413SinQueSeCorteLaConexion) {
  // As a plain client does: the whole body first, then the answer. Larger
  // than what the sockets' buffers hold between the two ends.
  // Made before connecting: the headers' deadline here is short.
  const std::string peticion = cabeceras("Eco", 32u << 20) + std::string(32u << 20, ' ');
  for (int vez = 0; vez < 3; ++vez) {
    SCOPED_TRACE(vez);
    Socket s(srv->puerto());
    const timeval plazo{5, 0};
    // If the server stopped reading, a blocking send of 32 MiB would hang once the buffers filled;
    // with this timeout it fails after 5 s instead.
    ASSERT_EQ(::setsockopt(s.fd(), SOL_SOCKET, SO_SNDTIMEO, &plazo, sizeof plazo), 0);
    // Closing a TCP socket with unread data makes the system send a reset, which can break this
    // send or discard the answer before the client reads it. The server therefore has to take in
    // the refused body before it closes.
    ASSERT_TRUE(s.enviar(peticion)) << "el terminal cortó el envío";
    const std::string r = s.leerHastaCierre(5s);
    EXPECT_TRUE(r.starts_with("HTTP/1.1 413")) << r.substr(0, 80);
    EXPECT_NE(r.find("la petición supera el límite de 1 MB"), std::string::npos) << r;
    EXPECT_TRUE(s.cerradoPorElOtro());
  }
  EXPECT_EQ(llamadas, 0);
}

TEST_F(PuenteAtaquesTest, ClientesLentosYOciososNoDetienenLasLlamadasDeLaPagina) {
  rlimit l{};
  ::getrlimit(RLIMIT_NOFILE, &l);
  // The server runs in this same process, so each of the 2100 connections costs two descriptors,
  // 4200 in all, plus those of the process itself.
  if (l.rlim_cur < 5000) GTEST_SKIP() << "el proceso no puede abrir 5000 descriptores";

  std::vector<Socket> ociosos, lentos;
  for (int i = 0; i < 2000; ++i) {
    ociosos.emplace_back(srv->puerto());
    ASSERT_TRUE(ociosos.back().abierto()) << i;
  }
  for (int i = 0; i < 100; ++i) {
    lentos.emplace_back(srv->puerto());
    ASSERT_TRUE(lentos.back().abierto());
  }
  std::atomic<bool> fin{false};
  std::thread goteo([&] {
    // Contains no empty line, even where its end meets its beginning, so the headers never finish
    // however often the text is repeated.
    const std::string linea = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Relleno: ";
    for (std::size_t i = 0; !fin; ++i) {
      // One byte per connection every 50 ms, about six before the 300 ms deadline. The result of
      // the send is ignored because the server cuts these connections while the drip goes on.
      for (auto& s : lentos) s.enviar(std::string_view(&linea[i % linea.size()], 1));
      std::this_thread::sleep_for(50ms);
    }
  });
  struct Parar {  // also when an assertion returns early
    std::atomic<bool>& fin;
    std::thread& hilo;
    // Destroying a thread that is still joinable ends the process. This object is declared after
    // the thread, so it is destroyed first and joins it in time; joinable() covers the normal
    // path, where the test has already joined.
    ~Parar() {
      fin = true;
      if (hilo.joinable()) hilo.join();
    }
  } parar{fin, goteo};

  // The page's calls are answered at once, again and again.
  httplib::Client pagina("127.0.0.1", srv->puerto());
  pagina.set_keep_alive(true);
  // Far below the minute these clients held every call before; loose enough
  // for a loaded machine (the figure itself is measured in bench/).
  pagina.set_connection_timeout(5, 0);
  pagina.set_read_timeout(5, 0);
  for (int i = 0; i < 20; ++i) {
    auto r = pagina.Post("/api/Eco", {{"X-Tarvo-Secreto", srv->secreto()}}, "[7]", "application/json");
    ASSERT_TRUE(r) << "llamada " << i << " sin respuesta";
    EXPECT_EQ(r->body, "7");
  }

  // Strangers lose their connections once the headers' deadline passes.
  EXPECT_EQ(lentos.front().leerHastaCierre(5s), "");
  EXPECT_TRUE(lentos.front().cerradoPorElOtro());
  // The newest of the idle ones, so the least likely of them to have been dropped for being the
  // oldest waiting.
  EXPECT_EQ(ociosos.back().leerHastaCierre(5s), "");
  EXPECT_TRUE(ociosos.back().cerradoPorElOtro());
  fin = true;
  goteo.join();
  // The page's client must still get its answer after the other connections were cut.
  auto r = pagina.Post("/api/Eco", {{"X-Tarvo-Secreto", srv->secreto()}}, "[8]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "8");
}

}  // namespace
}  // namespace tarvo::puente
