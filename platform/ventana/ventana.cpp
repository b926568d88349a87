/*
 * Serves the page through the bridge server and shows it in a GTK window, or waits for signals
 * when there is none. ejecutarVentana starts the server first, then picks one of the two ways and
 * gives the hooks a Contexto that fits it. Events go from either context to the server, while file
 * choosers exist only with a window and are run on the main thread. Closing passes through
 * antesDeCerrar in both ways, which may refuse it. After that come alApagar and the server's stop,
 * in this order.
 */
#include "platform/ventana/ventana.h"

#include <gtk/gtk.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "platform/abrir.h"
#include "platform/aleatorio.h"
#include "platform/carpetas.h"
#include "platform/puente/servidor.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

// Holds the server by reference, so the server must outlive the context; ejecutarVentana declares
// it first for that reason.
class ContextoBase : public Contexto {
 public:
  explicit ContextoBase(puente::ServidorPuente& s) : servidor_(s) {}
  void emitir(const std::string& nombre, const nlohmann::json& datos) override { servidor_.emitir(nombre, datos); }
  Resultado<void> abrirEnNavegador(const std::string& url) override {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
      return fallo("solo se abren direcciones http o https", TipoError::Validacion);
    return abrirConEscritorio(url);
  }

 private:
  puente::ServidorPuente& servidor_;
};

// Each chooser answers with an error and not with an empty optional, so a caller can tell "no
// window" from "the user cancelled".
class ContextoSinVentana final : public ContextoBase {
 public:
  using ContextoBase::ContextoBase;
  Resultado<std::optional<std::string>> elegirCarpeta(const OpcionesSelector&) override { return sinVentana(); }
  Resultado<std::optional<std::string>> elegirArchivo(const OpcionesSelector&) override { return sinVentana(); }
  Resultado<std::optional<std::string>> elegirArchivoGuardar(const OpcionesSelector&) override { return sinVentana(); }

 private:
  static Resultado<std::optional<std::string>> sinVentana() {
    return fallo("el selector de archivos no está disponible sin ventana");
  }
};

// GTK calls must run on the main thread: operations hand them over and wait.
template <class F>
auto enHiloPrincipal(F fn) -> decltype(fn()) {
  using R = decltype(fn());
  // Lives on the heap because the callback takes a single pointer; the callback deletes it after
  // the result is handed over.
  struct Tarea {
    F fn;
    std::promise<R> p;
  };
  auto* t = new Tarea{std::move(fn), {}};
  // The future must be taken before the invoke: the main thread may run and delete the task before
  // g_main_context_invoke returns here.
  auto fut = t->p.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer d) -> gboolean {
        auto* t = static_cast<Tarea*>(d);
        t->p.set_value(t->fn());
        delete t;
        return G_SOURCE_REMOVE;
      },
      t);
  // Blocks until the main loop has run fn. A caller already on the thread that runs the loop does
  // not wait for itself, since g_main_context_invoke then calls the function directly.
  return fut.get();
}

class ContextoGtk final : public ContextoBase {
 public:
  ContextoGtk(puente::ServidorPuente& s, GtkWindow* w) : ContextoBase(s), ventana_(w) {}

  Resultado<std::optional<std::string>> elegirCarpeta(const OpcionesSelector& o) override {
    return selector(o, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Seleccionar");
  }
  Resultado<std::optional<std::string>> elegirArchivo(const OpcionesSelector& o) override {
    return selector(o, GTK_FILE_CHOOSER_ACTION_OPEN, "Abrir");
  }
  Resultado<std::optional<std::string>> elegirArchivoGuardar(const OpcionesSelector& o) override {
    return selector(o, GTK_FILE_CHOOSER_ACTION_SAVE, "Guardar");
  }

 private:
  // Shared body of the three choosers, which differ only in action and button text. The lambda may
  // capture by reference because the caller stays blocked in enHiloPrincipal until it has
  // finished.
  Resultado<std::optional<std::string>> selector(const OpcionesSelector& o, GtkFileChooserAction accion,
                                                 const char* aceptar) {
    return enHiloPrincipal([&]() -> Resultado<std::optional<std::string>> {
      GtkWidget* d = gtk_file_chooser_dialog_new(o.titulo.c_str(), ventana_, accion, "Cancelar",
                                                 GTK_RESPONSE_CANCEL, aceptar, GTK_RESPONSE_ACCEPT, nullptr);
      auto* fc = GTK_FILE_CHOOSER(d);
      if (!o.carpetaInicial.empty()) gtk_file_chooser_set_current_folder(fc, o.carpetaInicial.c_str());
      if (accion == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
        if (!o.nombreInicial.empty()) gtk_file_chooser_set_current_name(fc, o.nombreInicial.c_str());
      }
      for (const auto& f : o.filtros) {
        // A new filter has a floating reference that the chooser takes over, so it is not released
        // here.
        GtkFileFilter* filtro = gtk_file_filter_new();
        gtk_file_filter_set_name(filtro, f.nombre.c_str());
        for (const auto& p : f.patrones) gtk_file_filter_add_pattern(filtro, p.c_str());
        gtk_file_chooser_add_filter(fc, filtro);
      }
      std::optional<std::string> elegido;
      // gtk_dialog_run spins its own loop, so the window goes on handling events meanwhile.
      // Cancel, Escape or closing the dialog give another response and leave elegido empty.
      if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
        gchar* nombre = gtk_file_chooser_get_filename(fc);
        // A folder accepted with nothing selected is the folder being shown.
        if (!nombre && accion == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) nombre = gtk_file_chooser_get_current_folder(fc);
        if (nombre) {
          elegido = nombre;
          g_free(nombre);
        }
      }
      gtk_widget_destroy(d);
      return elegido;
    });
  }

  GtkWindow* ventana_;
};

// Lives on the stack of ejecutarVentana, and signal handlers keep its address: it must not move or
// end while the main loop runs.
struct EstadoGtk {
  const GanchosVentana* ganchos;
  // Null until the window has been built; alPedirCierre tests it before use.
  std::unique_ptr<ContextoGtk> ctx;
  std::string origen;
  bool iniciado = false;
};

gboolean alMenuContextual(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Text fields keep their own menu (cut, copy, paste); nothing else has one.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

// FALSE leaves the decision to WebKit, which goes ahead; TRUE says it was settled here. Other
// decision types, such as responses, are left to WebKit.
gboolean alDecidir(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType tipo, gpointer datos) {
  if (tipo != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && tipo != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* estado = static_cast<EstadoGtk*>(datos);
  auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav));
  std::string u = uri ? uri : "";
  // The slash ends the port number: without it, an origin on port 3948 would also match a page on
  // port 39486.
  if (u.rfind(estado->origen + "/", 0) == 0 || u == estado->origen) return FALSE;
  // Anything else (a dropped file, an outside link) never replaces the page.
  webkit_policy_decision_ignore(decision);
  // Only a request for a new window reaches the desktop's browser; an outside link that would load
  // in place is blocked and logged.
  if (tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && (u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0))
    (void)abrirConEscritorio(u);
  else
    logf("[Ventana] navegación bloqueada");
  return TRUE;
}

// A null source widget means the drag began in another application. Action 0 tells it that no drop
// is accepted here; drags from within the page go on to WebKit.
gboolean alArrastrar(GtkWidget*, GdkDragContext* c, gint, gint, guint t, gpointer) {
  if (gtk_drag_get_source_widget(c) == nullptr) {
    gdk_drag_status(c, static_cast<GdkDragAction>(0), t);
    return TRUE;
  }
  return FALSE;
}

// Companion of alArrastrar for the drop itself: the drag is finished as failed, with no deletion
// at the source.
gboolean alSoltar(GtkWidget*, GdkDragContext* c, gint, gint, guint t, gpointer) {
  if (gtk_drag_get_source_widget(c) == nullptr) {
    gtk_drag_finish(c, FALSE, FALSE, t);
    return TRUE;
  }
  return FALSE;
}

// TRUE stops the close. FALSE lets GTK destroy the window, whose "destroy" signal then ends
// gtk_main.
gboolean alPedirCierre(GtkWidget*, GdkEvent*, gpointer datos) {
  auto* estado = static_cast<EstadoGtk*>(datos);
  if (estado->ganchos->antesDeCerrar && estado->ctx && estado->ganchos->antesDeCerrar(*estado->ctx)) return TRUE;
  return FALSE;
}

// Called from the main loop and not inside a signal handler, so GTK calls are allowed. The close
// goes through "delete-event" and can be refused; the source therefore stays installed for the
// next signal.
gboolean alSenal(gpointer ventana) {
  gtk_window_close(GTK_WINDOW(ventana));
  return G_SOURCE_CONTINUE;
}

// SIGINT/SIGTERM end the headless run. Libraries start threads of their own
// before main (WebKit's JavaScript engine does), so a signal mask cannot
// steer the signal to one thread: a handler that writes to a pipe works in
// whichever thread receives it.
int tuberiaSenal[2] = {-1, -1};

// Only async-signal-safe calls may be made here, and write is one of them. The byte wakes the read
// in ejecutarSinVentana.
void alRecibirSenal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(tuberiaSenal[1], &c, 1);
}

Resultado<void> ejecutarSinVentana(const GanchosVentana& ganchos, puente::ServidorPuente& servidor) {
  // The pipe has to exist before the handlers are installed, since they write to it.
  if (::pipe2(tuberiaSenal, O_CLOEXEC) != 0) return fallo("no se pudo preparar la espera de señales");
  struct sigaction sa{};
  sa.sa_handler = alRecibirSenal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  ContextoSinVentana ctx(servidor);
  std::printf("Tarvo POS sin ventana: abre %s/#secreto=%s\n", servidor.origen().c_str(), servidor.secreto().c_str());
  // Standard output is buffered in blocks when it is not a terminal; without the flush the address
  // could stay unseen while the loop waits.
  std::fflush(stdout);
  if (ganchos.alIniciar) ganchos.alIniciar(ctx);
  for (;;) {
    char c;
    ssize_t n = ::read(tuberiaSenal[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // Each byte read is one request to close. If the hook returns true, the loop waits for another
    // signal.
    if (!ganchos.antesDeCerrar || !ganchos.antesDeCerrar(ctx)) break;
  }
  if (ganchos.alApagar) ganchos.alApagar(ctx);
  return {};
}

// The secret goes between quotes unescaped, so it must hold no quote or backslash.
std::string scriptSecreto(const std::string& secreto) {
  return "window.__TARVO_PUENTE__ = Object.freeze({ secreto: '" + secreto + "' });";
}

}  // namespace

Resultado<void> ejecutarVentana(const OpcionesVentana& opciones, const GanchosVentana& ganchos,
                                const puente::RegistroOperaciones& ops, std::span<const ArchivoPagina> pagina) {
  puente::OpcionesServidor os;
  os.puerto = opciones.puerto;
  os.secreto = secretoAleatorioHex(32);
  puente::ServidorPuente servidor(ops, pagina, os);
  // Started before any window work, as the page is loaded from its origin; a failure here returns
  // with nothing else to undo.
  auto puerto = servidor.iniciar();
  if (!puerto) return fallo(puerto.error());

  const char* sin = std::getenv("TARVO_SIN_VENTANA");
  // Just the exact value "1" turns the window off; "true" or an empty value does not.
  bool conVentana = !(sin && std::string(sin) == "1");
  if (conVentana) {
    // Must precede GTK's start to have effect. The memory backend keeps settings within the
    // process, and a value already set by the user wins.
    if (!std::getenv("GSETTINGS_BACKEND")) setenv("GSETTINGS_BACKEND", "memory", 0);
    // Unlike gtk_init, this returns false without a display instead of ending the program, which
    // allows the headless run below.
    conVentana = gtk_init_check(nullptr, nullptr);
  }
  if (!conVentana) {
    auto r = ejecutarSinVentana(ganchos, servidor);
    servidor.detener();
    return r;
  }

  EstadoGtk estado;
  estado.ganchos = &ganchos;
  estado.origen = servidor.origen();

  GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ventana), opciones.titulo.c_str());
  gtk_window_set_default_size(GTK_WINDOW(ventana), opciones.ancho, opciones.alto);
  if (opciones.maximizada) gtk_window_maximize(GTK_WINDOW(ventana));

  WebKitWebsiteDataManager* datos = nullptr;
  if (!opciones.carpetaDatosWeb.empty()) {
    // The page's local storage: the user's alone.
    (void)crearCarpetas(opciones.carpetaDatosWeb, 0700);
    (void)::chmod(opciones.carpetaDatosWeb.c_str(), 0700);
    std::string cache = opciones.carpetaDatosWeb + "/cache";
    datos = webkit_website_data_manager_new("base-data-directory", opciones.carpetaDatosWeb.c_str(),
                                            "base-cache-directory", cache.c_str(), nullptr);
  }
  WebKitWebContext* contexto =
      datos ? webkit_web_context_new_with_website_data_manager(datos) : webkit_web_context_new();
  WebKitUserContentManager* contenido = webkit_user_content_manager_new();
  std::string js = scriptSecreto(servidor.secreto());
  // Injected at document start so that the page's own scripts already find the secret, and only in
  // the top frame, so embedded frames do not receive it.
  webkit_user_content_manager_add_script(
      contenido, webkit_user_script_new(js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  GtkWidget* vista = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto,
                                             "user-content-manager", contenido, nullptr));
  // GdkRGBA takes 0..1: a red of 27 becomes 27 / 255, about 0.106. Alpha is already in that range.
  GdkRGBA fondo{opciones.fondoR / 255.0, opciones.fondoG / 255.0, opciones.fondoB / 255.0, opciones.fondoA};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(vista), &fondo);
  g_signal_connect(vista, "context-menu", G_CALLBACK(alMenuContextual), nullptr);
  g_signal_connect(vista, "decide-policy", G_CALLBACK(alDecidir), &estado);
  g_signal_connect(vista, "drag-motion", G_CALLBACK(alArrastrar), nullptr);
  g_signal_connect(vista, "drag-drop", G_CALLBACK(alSoltar), nullptr);
  gtk_container_add(GTK_CONTAINER(ventana), vista);

  g_signal_connect(ventana, "delete-event", G_CALLBACK(alPedirCierre), &estado);
  g_signal_connect(ventana, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGINT, alSenal, ventana);
  g_unix_signal_add(SIGTERM, alSenal, ventana);

  // Needs the window as parent for its dialogs, and must be ready before alIniciar receives it.
  estado.ctx = std::make_unique<ContextoGtk>(servidor, GTK_WINDOW(ventana));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista), (servidor.origen() + "/").c_str());
  gtk_widget_show_all(ventana);
  std::printf("Tarvo POS en %s/\n", servidor.origen().c_str());
  std::fflush(stdout);

  if (ganchos.alIniciar) ganchos.alIniciar(*estado.ctx);
  // Returns once the window is destroyed. alApagar follows while the server is still running,
  // because its context refers to it.
  gtk_main();
  if (ganchos.alApagar) ganchos.alApagar(*estado.ctx);
  servidor.detener();
  if (datos) g_object_unref(datos);
  return {};
}

}  // namespace tarvo
