/*
 * Downloads a package, verifies it and hands it to a shell script that replaces the running
 * program. DownloadAndInstallUpdate fills the environment from the App; descargarEInstalar runs
 * the download, checks size and signature, writes the script beside the package and starts it. The
 * script waits for this process to end, so alTerminar, which leads to that end, is called only
 * once the script has started. During the transfer curl's callback fills the state of Descarga,
 * which ejecutar judges afterwards. Progress events go out through the environment's progreso
 * function.
 */
#include "core/actualizacion/instalar.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

#include "core/actualizacion/actualizacion.h"
#include "core/actualizacion/ajustes_instalacion.h"
#include "core/actualizacion/firma.h"
#include "core/app/app.h"
#include "core/nube/destino.h"
#include "platform/abrir.h"
#include "platform/carpetas.h"
#include "platform/error_sistema.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"

namespace tarvo {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

namespace {

// kill -0 sends no signal and only asks whether the process exists. The copy is made in the
// program's own directory because mv is a single rename only within one filesystem, and the
// temporary folder may be on another. The last test does not depend on the copy, so after a failed
// replacement the old program starts again.
constexpr std::string_view kGuion = R"GUION(#!/bin/sh
# Tarvo POS updater. $1: the terminal's process id, $2: the verified
# package, $3: the program it replaces. Started detached by the terminal.
pid=$1
paquete=$2
programa=$3

# The terminal exits by itself right after starting us; wait for that
# process only (about a minute at most), never for others of the same name.
vueltas=0
while kill -0 "$pid" 2>/dev/null; do
  if [ "$vueltas" -ge 600 ]; then
    echo "[Updater] El proceso $pid sigue activo; actualización cancelada." >&2
    exit 1
  fi
  sleep 0.1 2>/dev/null || sleep 1
  vueltas=$((vueltas + 1))
done

# A copy beside the program, then one rename: the program is never half written.
nuevo="$programa.nuevo.$$"
if cp -- "$paquete" "$nuevo" && chmod 0755 -- "$nuevo" && mv -f -- "$nuevo" "$programa"; then
  :
else
  rm -f -- "$nuevo"
  echo "[Updater] No se pudo reemplazar el programa." >&2
fi

if [ -x "$programa" ]; then
  "$programa" </dev/null &
fi
rm -f -- "$0"
)GUION";

constexpr const char* kNombreInstalador = "tarvo-pos-setup.exe";
constexpr const char* kNombreRelevo = "tarvo_updater.sh";
constexpr const char* kMensajeCorrupto = "El archivo descargado está incompleto o corrupto";

bool esquemaPermitido(std::string_view url) {
  // An address without "://" is refused, although curl would guess a scheme for it.
  auto p = url.find("://");
  if (p == std::string_view::npos) return false;
  std::string esquema(url.substr(0, p));
  // tolower is undefined for negative values, which a plain char above 127 may be; hence the cast.
  for (char& c : esquema) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return esquema == "http" || esquema == "https";
}

// Transport failures in the cashier's words; the page reads "conexión
// rechazada", "tiempo agotado" and the others as a missing connection.
std::string causaRed(CURLcode codigo, long errnoSistema, std::chrono::milliseconds timeout) {
  switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
      return fmt::format("tiempo agotado: sin respuesta completa en {} ms", timeout.count());
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "no se encontró el servidor en la red";
    // curl folds several causes into this one code, and the system's errno tells a refused port
    // from an unreachable network.
    case CURLE_COULDNT_CONNECT:
      if (errnoSistema == ECONNREFUSED) return "conexión rechazada por el servidor";
      if (errnoSistema == ETIMEDOUT) return "tiempo agotado al conectar con el servidor";
      if (errnoSistema == ENETUNREACH) return "la red no está disponible";
      if (errnoSistema == EHOSTUNREACH) return "no hay ruta hasta el servidor";
      return "no se pudo conectar con el servidor";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      if (errnoSistema == ECONNRESET || errnoSistema == EPIPE) return "error de red: el servidor cortó la conexión";
      return "error de red al transmitir";
    case CURLE_GOT_NOTHING:
      return "error de red: el servidor cerró la conexión sin responder";
    case CURLE_PARTIAL_FILE:
      return "error de red: la conexión se cerró a mitad de la descarga";
    case CURLE_TOO_MANY_REDIRECTS:
      return "demasiadas redirecciones";
    // The first address has passed esquemaPermitido before curl starts, so this code points to a
    // redirect.
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "redirección a un esquema no permitido (solo http y https)";
    default:
      return fmt::format("error de red (código {} de la biblioteca de red)", static_cast<int>(codigo));
  }
}

// The ".sig" beside the package: before the query, if it has one.
std::string direccionFirma(std::string_view url) {
  // "a.exe?x=1" gives "a.exe.sig?x=1"; added at the very end, the suffix would change the query
  // instead of the path.
  std::size_t fin = url.find_first_of("?#");
  if (fin == std::string_view::npos) return std::string(url) + ".sig";
  return std::string(url.substr(0, fin)) + ".sig" + std::string(url.substr(fin));
}

// One download, run once. The caller reads ruta_, carpeta_ and bytes_ after ejecutar succeeds. It
// keeps a reference to the environment, which must outlive it, and owns the descriptor. It leaves
// the folder in place, because the script started later runs from there.
class Descarga {
 public:
  Descarga(const EntornoInstalacion& e, std::string url) : e_(e), url_(std::move(url)) {}
  ~Descarga() { cerrar(); }

  Resultado<void> ejecutar();

  // Why the callback stopped the transfer. curl reports each such stop as the same write error, so
  // the cause has to be kept here.
  enum class Corte { Ninguno, EstadoHttp, CrearArchivo, Escribir };

  void emitir(UpdateProgress p) const {
    if (e_.progreso) e_.progreso(p);
  }
  void emitirError(std::string mensaje) const { emitir({0, 0, 0, "error", std::move(mensaje)}); }
  void emitirAvance(Reloj::time_point ahora) {
    emitir({porcentajeDescarga(bytes_, total_), bytes_, total_, "downloading",
            fmt::format("{:.1f} MB / {:.1f} MB", bytes_ / 1048576.0, total_ / 1048576.0)});
    // Remembered so that alRecibir can space out the reports and ejecutar can tell whether a last
    // one is still due.
    reportados_ = bytes_;
    ultimo_ = ahora;
  }

  // curl takes a plain function pointer, so this static method gets the object back from the
  // WRITEDATA pointer.
  static std::size_t recibir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
    return static_cast<Descarga*>(usuario)->alRecibir(datos, tam * n);
  }
  std::size_t alRecibir(const char* datos, std::size_t n);
  Resultado<void> crearArchivo();
  void cerrar() {
    if (fd_ >= 0) ::close(fd_);
    // The reset makes a second call do nothing: the destructor calls this again after ejecutar has
    // closed the file.
    fd_ = -1;
  }

  const EntornoInstalacion& e_;
  std::string url_;
  CURL* curl_ = nullptr;
  std::string carpeta_;
  std::string ruta_;
  int fd_ = -1;
  // Set by the first callback. If it is still false after the transfer, neither the status nor the
  // length has been read and no file exists.
  bool iniciado_ = false;
  Corte corte_ = Corte::Ninguno;
  // Filled only for CrearArchivo and Escribir; for EstadoHttp the cause is in estado_.
  Error errorCorte_;
  long estado_ = 0;
  std::int64_t bytes_ = 0;
  // Stays -1 while the length is unknown, which is also what curl gives when the server announces
  // none.
  std::int64_t total_ = -1;
  std::int64_t reportados_ = 0;
  Reloj::time_point ultimo_{};

};

Resultado<void> Descarga::crearArchivo() {
  std::string plantilla = (fs::path(e_.carpetaTemporal) / "tarvo-actualizacion-XXXXXX").string();
  // mkdtemp writes the final name over the X's in plantilla and creates the folder with access for
  // its owner only, so carpeta_ is copied after the call.
  if (!::mkdtemp(plantilla.data())) return fallo(textoErrno(errno));
  carpeta_ = plantilla;
  // O_EXCL makes the open fail if the name exists, so the file written is one created by this
  // call; the unlink first clears a leftover of that name.
  auto abrir = [&](const std::string& ruta) {
    ::unlink(ruta.c_str());
    return ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  };
  ruta_ = (fs::path(carpeta_) / kNombreInstalador).string();
  fd_ = abrir(ruta_);
  // Tries once more under a name that carries the time. If that fails too, the reported errno is
  // that of the second attempt.
  if (fd_ < 0) {
    auto segundos = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    ruta_ = (fs::path(carpeta_) / fmt::format("tarvo-pos-setup-{}.exe", segundos.count())).string();
    fd_ = abrir(ruta_);
  }
  if (fd_ < 0) return fallo(textoErrno(errno));
  return {};
}

// Returning a count other than n makes curl abort, which is how the failures below stop the
// transfer. The file is created on the first piece, once the status is known to be 200, so the
// body of an error page does not reach the disk.
std::size_t Descarga::alRecibir(const char* datos, std::size_t n) {
  if (!iniciado_) {
    iniciado_ = true;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &estado_);
    if (estado_ != 200) {
      corte_ = Corte::EstadoHttp;
      return 0;
    }
    curl_off_t largo = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo);
    total_ = largo;
    if (auto c = crearArchivo(); !c) {
      corte_ = Corte::CrearArchivo;
      errorCorte_ = c.error();
      return 0;
    }
  }
  for (std::size_t hecho = 0; hecho < n;) {
    // write may take fewer bytes than asked, so the loop goes on from hecho; an interruption by a
    // signal is retried and not counted as a failure.
    ssize_t w = ::write(fd_, datos + hecho, n - hecho);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      corte_ = Corte::Escribir;
      errorCorte_ = Error{w < 0 ? textoErrno(errno) : "escritura vacía"};
      return 0;
    }
    hecho += static_cast<std::size_t>(w);
  }
  bytes_ += static_cast<std::int64_t>(n);
  // Lets the piece that completes a known length be reported at once, even within the interval.
  bool alFinal = total_ > 0 && bytes_ >= total_;
  auto ahora = e_.reloj();
  if (ahora - ultimo_ > kIntervaloProgreso || alFinal) emitirAvance(ahora);
  return n;
}

Resultado<void> Descarga::ejecutar() {
  emitir({0, 0, 0, "downloading", "Iniciando descarga..."});
  // Starts the interval now, so the first advance is held back until it has passed or the download
  // is complete.
  ultimo_ = e_.reloj();
  const std::string visible = "GET " + http::direccionVisible(url_);

  // This helper and the two after it do both halves of a failure: the "error" event for the page
  // and the error returned to the caller.
  auto falloRed = [&](std::string causa, TipoError tipo) -> Resultado<void> {
    Error err{visible + ": " + causa, tipo};
    emitirError("Fallo de red: " + err.mensaje);
    return fallo(err.envolver("error al iniciar descarga"));
  };
  auto falloEstado = [&](long estado) -> Resultado<void> {
    emitirError(fmt::format("El servidor retornó HTTP {}", estado));
    return fallo(fmt::format("HTTP {} al descargar instalador", estado), TipoError::Servidor);
  };
  auto falloArchivo = [&](const Error& err) -> Resultado<void> {
    emitirError("Error creando archivo temporal en disco");
    return fallo(err.envolver("error creando archivo"));
  };

  if (!esquemaPermitido(url_)) return falloRed("solo se admiten direcciones http y https", TipoError::Validacion);
  http::inicializarGlobal();
  curl_ = curl_easy_init();
  if (!curl_) return falloRed("no se pudo crear el cliente HTTP", TipoError::General);
  // Releases the handle on each return from here on.
  struct Limpiar {
    CURL* c;
    ~Limpiar() { curl_easy_cleanup(c); }
  } limpiar{curl_};

  curl_slist* cabeceras = curl_slist_append(nullptr, ("User-Agent: " + std::string(kAgenteUsuario)).c_str());
  curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
  // Keeps curl from using signals for its timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  // This limits the whole transfer, not the silence between two pieces, so a slow but steady
  // download can also run out of time.
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(e_.timeout.count()));
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are checked against their own list, which by default also admits FTP.
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, static_cast<long>(kTamanoLectura));
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, cabeceras);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Descarga::recibir);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  CURLcode codigo = curl_easy_perform(curl_);
  // curl keeps only the pointer to the list, so it is detached before the list is freed.
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(cabeceras);

  // The callback's cause is looked at before codigo, which for such a stop holds only a generic
  // write error.
  if (corte_ == Corte::EstadoHttp) return falloEstado(estado_);
  if (corte_ == Corte::CrearArchivo) return falloArchivo(errorCorte_);
  if (corte_ == Corte::Escribir) {
    cerrar();
    return fallo(errorCorte_.envolver("error escribiendo en disco"));
  }
  // Without a piece of body the callback never asked for the status, so it is fetched here; 0 then
  // means that no HTTP answer arrived.
  if (!iniciado_) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &estado_);
  if (codigo != CURLE_OK) {
    long errnoSistema = 0;
    curl_easy_getinfo(curl_, CURLINFO_OS_ERRNO, &errnoSistema);
    TipoError tipo = codigo == CURLE_UNSUPPORTED_PROTOCOL ? TipoError::Validacion : TipoError::Red;
    // Three cases in order: no answer at all, an answer with another status, and a 200 whose body
    // broke off.
    if (estado_ == 0) return falloRed(causaRed(codigo, errnoSistema, e_.timeout), tipo);
    if (estado_ != 200) return falloEstado(estado_);
    // The body broke off: the read that met the failure is still reported.
    if (bytes_ > reportados_) emitirAvance(e_.reloj());
    cerrar();
    return fallo(Error{visible + ": " + causaRed(codigo, errnoSistema, e_.timeout), tipo}.envolver(
        "error de lectura en stream"));
  }
  // Catches an answer such as a 404 without a body, which never went through the callback's own
  // check.
  if (estado_ != 200) return falloEstado(estado_);
  if (!iniciado_) {
    // An empty body still gets its file, to be judged below like any other.
    curl_off_t largo = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo);
    total_ = largo;
    if (auto c = crearArchivo(); !c) return falloArchivo(c.error());
  }
  // Reports what the interval held back, for example when the length is unknown and alFinal can
  // never be true.
  if (bytes_ > reportados_) emitirAvance(e_.reloj());
  cerrar();
  return {};
}

}  // namespace

void to_json(nlohmann::json& j, const UpdateProgress& p) {
  j = nlohmann::json{{"percent", p.percent}, {"bytes", p.bytes}, {"total", p.total}, {"status", p.status}};
  // The key is absent when there is no text, so a reader of the event must allow for that.
  if (!p.message.empty()) j["message"] = p.message;
}

std::string_view guionRelevo() { return kGuion; }

// Each step returns early on failure, and the running program is left as it is until the script
// has been started. An address that trims to nothing is replaced by porDefecto.
Resultado<void> descargarEInstalar(std::string_view url, const std::string& porDefecto, const EntornoInstalacion& e) {
  std::string direccion = nube::recortar(url);
  if (direccion.empty()) direccion = porDefecto;

  Descarga d(e, direccion);
  if (auto r = d.ejecutar(); !r) return r;
  const std::string paquete = d.ruta_;
  const std::int64_t bytes = d.bytes_;

  // A package that is too small and one whose signature fails give the page the same message; the
  // exact reason of a signature failure goes to the log.
  auto invalido = [&]() -> Resultado<void> {
    d.emitirError(kMensajeCorrupto);
    return fallo(fmt::format("instalador descargado inválido ({} bytes)", bytes), TipoError::Validacion);
  };
  // Comes before the signature, so a tiny answer costs no second request.
  if (bytes < kTamanoMinimoInstalador) return invalido();

  // Nothing runs unless the publisher's signature checks out on this very file.
  auto firmado = [&]() -> Resultado<void> {
    // A missing key refuses the package before any request for the signature; it does not mean
    // installing without one.
    if (e.clavePublica.empty()) return fallo("no hay clave pública de actualizaciones configurada");
    http::Cliente cliente(std::chrono::seconds(30), 4096);
    auto r = cliente.get(direccionFirma(direccion), {{"User-Agent", std::string(kAgenteUsuario)}});
    if (!r) return fallo(r.error().envolver("firma no disponible"));
    if (r->estado != 200) return fallo(fmt::format("firma no disponible: HTTP {}", r->estado));
    // The body is taken as the raw signature. A page of text sent with status 200 fails on its
    // length, which must be 64.
    return verificarFirmaArchivo(paquete, r->cuerpo, e.clavePublica);
  }();
  if (!firmado) {
    logf("[AutoUpdate] Paquete rechazado ({}): {}", http::direccionVisible(direccion), firmado.error().mensaje);
    ::unlink(paquete.c_str());
    return invalido();
  }

  d.emitir({100, bytes, bytes, "installing", "Instalando actualización y reiniciando sistema..."});

  const std::string relevo = (fs::path(d.carpeta_) / kNombreRelevo).string();
  int fd = ::open(relevo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return fallo(Error{textoErrno(errno)}.envolver("error creando relevo batch"));
  std::string_view guion = guionRelevo();
  bool escrito = ::write(fd, guion.data(), guion.size()) == static_cast<ssize_t>(guion.size());
  // Saved at once because close may overwrite errno. The error of close counts only if the write
  // succeeded, so that the first failure is the one reported.
  int errEscritura = errno;
  if (::close(fd) != 0 && escrito) {
    escrito = false;
    errEscritura = errno;
  }
  if (!escrito) return fallo(Error{textoErrno(errEscritura)}.envolver("error creando relevo batch"));

  auto lanzar = e.lanzar ? e.lanzar : lanzarDesacoplado;
  // To the shell, relevo is $0, which the script deletes at its end, and the next three are its
  // $1, $2 and $3; their order must match kGuion.
  if (auto r = lanzar({"/bin/sh", relevo, std::to_string(e.pid), paquete, e.programa}); !r)
    return fallo(r.error().envolver("error iniciando proceso de instalación"));

  // Reached only after a successful start. Asking for the exit earlier could end the program with
  // nothing left to start it again.
  if (e.alTerminar) e.alTerminar();
  return {};
}

Resultado<void> lanzarDesacoplado(const std::vector<std::string>& argv) {
  return lanzarProceso(argv, {.buscarEnPath = false, .aislarDescriptores = true});
}

std::string rutaPrograma() {
  if (auto exe = rutaEjecutable()) {
    std::error_code ec;
    // Resolves symbolic links, so that the script's rename replaces the real program and not a
    // link that leads to it. If it fails, the fixed path below is used.
    auto real = fs::canonical(*exe, ec);
    if (!ec) return real.string();
  }
  return "/opt/tarvo-pos/tarvo-pos";
}

double porcentajeDescarga(std::int64_t bytes, std::int64_t total) {
  // An unknown length (-1) and a length of 0 both give 0, which also avoids dividing by zero; 512
  // of 2048 gives 25.
  return total < 1 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(total) * 100.0;
}

Resultado<void> DownloadAndInstallUpdate(App& app, const std::string& url) {
  EntornoInstalacion e;
  e.carpetaTemporal = carpetaTemporal();
  e.programa = rutaPrograma();
  e.clavePublica = leerAjustesActualizacion().clavePublica;
  // The process the script waits for, so it must be the one that holds the program open.
  e.pid = static_cast<long>(::getpid());
  e.progreso = [&app](const UpdateProgress& p) { app.emitir("update_progress", p); };
  e.alTerminar = [&app] {
    // The close is asked for from a task half a second later, so this call can return its result
    // first. Both lambdas hold app by reference.
    app.tareas().lanzar("cierre tras actualizar", [&app](const SenalParada& parada) {
      // A stop already under way ends the program by itself.
      if (!parada.esperar(std::chrono::milliseconds(500))) app.pedirCierre();
    });
  };
  return descargarEInstalar(url, direccionInstaladorPorDefecto(fuentesManifiesto(app).nube), e);
}

}  // namespace tarvo
