#pragma once
// The two cloud secrets (session token and refresh token) in the machine's
// credential store, with the move of values that older versions left in the
// settings row. No value of either ever reaches the log or an error text.
#include <memory>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;
namespace credenciales {
class Almacen;
}

// The store `app` keeps its secrets in: this machine's, made at first use,
// unless one was set (tests, or a store chosen elsewhere).
credenciales::Almacen& almacenCredenciales(App& app);
void fijarAlmacenCredenciales(App& app, std::unique_ptr<credenciales::Almacen> a);

inline constexpr const char* kObjetivoMasterKey = "TarvoPOS_Supabase_MasterKey";
inline constexpr const char* kObjetivoRefreshToken = "TarvoPOS_Supabase_RefreshToken";

// "" when there is none; never an error.
std::string GetMasterKey(App& app);
// The same, with the settings row's former key column already read (what
// `kLeerMasterKeyLegada` gives): a reader that keeps the row saves the query.
std::string masterKeyConLegada(App& app, const std::string& legada);
inline constexpr const char* kLeerMasterKeyLegada = "SELECT master_key FROM Configuracion_Local WHERE id = 1";
// The store's refusal is the only error.
Resultado<void> SetMasterKey(App& app, const std::string& token);
Resultado<void> ClearMasterKey(App& app);

std::string obtenerRefreshToken(App& app);
Resultado<void> guardarRefreshToken(App& app, const std::string& token);

// Removes the session token and blanks the branch and the pairing code.
Resultado<void> desvincularTerminal(App& app);

}  // namespace tarvo
