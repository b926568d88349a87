// The desktop's Secret Service through libsecret. Values are stored with a
// prefix, so that an empty secret is still a stored one.
#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/credenciales/credenciales.h"

namespace tarvo::credenciales {

namespace {

constexpr std::string_view kPrefijo = "tarvo1:";

const SecretSchema* esquema() {
  static const SecretSchema s = {"com.tarvo.pos.Credencial",
                                 SECRET_SCHEMA_NONE,
                                 {{"objetivo", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// The service's own text: it never carries the secret.
Error errorDe(GError* e, std::string_view que) {
  std::string m = std::string(que) + ": " + (e && e->message ? e->message : "error desconocido");
  if (e) g_error_free(e);
  return Error{m, TipoError::General};
}

class AlmacenSecretService : public Almacen {
 public:
  Resultado<std::optional<std::string>> leer(const std::string& objetivo) override {
    GError* e = nullptr;
    gchar* v = secret_password_lookup_sync(esquema(), nullptr, &e, "objetivo", objetivo.c_str(), nullptr);
    if (e) return fallo(errorDe(e, "no se pudo leer del almacén de secretos"));
    if (!v) return std::optional<std::string>{};
    std::string s(v);
    secret_password_free(v);
    if (!s.starts_with(kPrefijo)) return std::optional<std::string>{};  // not ours
    return std::optional<std::string>(s.substr(kPrefijo.size()));
  }

  Resultado<void> guardar(const std::string& objetivo, const std::string& valor) override {
    GError* e = nullptr;
    const std::string guardado = std::string(kPrefijo) + valor;
    gboolean ok = secret_password_store_sync(esquema(), SECRET_COLLECTION_DEFAULT, ("Tarvo POS " + objetivo).c_str(),
                                             guardado.c_str(), nullptr, &e, "objetivo", objetivo.c_str(), nullptr);
    if (!ok || e) return fallo(errorDe(e, "el almacén de secretos rechazó la credencial"));
    return {};
  }

  Resultado<void> borrar(const std::string& objetivo) override {
    GError* e = nullptr;
    secret_password_clear_sync(esquema(), nullptr, &e, "objetivo", objetivo.c_str(), nullptr);
    if (e) return fallo(errorDe(e, "no se pudo borrar del almacén de secretos"));
    return {};
  }
};

}  // namespace

std::unique_ptr<Almacen> almacenSecretService() {
  // Without a session bus libsecret would try to start one.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
  GError* e = nullptr;
  SecretService* s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &e);
  if (e || !s) {
    if (e) g_error_free(e);
    if (s) g_object_unref(s);
    return nullptr;
  }
  g_object_unref(s);
  auto a = std::make_unique<AlmacenSecretService>();
  // A service that answers but cannot keep anything (no unlocked collection)
  // is no better than none.
  if (!a->guardar("TarvoPOS_Sonda", "") || !a->borrar("TarvoPOS_Sonda")) return nullptr;
  return a;
}

}  // namespace tarvo::credenciales
