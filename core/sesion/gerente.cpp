#include "core/sesion/gerente.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "core/sesion/pines.h"
#include "core/sesion/sesion.h"
#include "core/sesion/usuarios.h"
#include "platform/bcrypt/bcrypt.h"

namespace tarvo::sesion {

namespace {

std::string mayusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

}  // namespace

bool esRolGerencial(const std::string& rol) {
  static constexpr std::array<std::string_view, 5> kRoles = {"GERENTE", "MASTER", "ADMIN", "SUPERADMIN",
                                                             "SUPERVISOR"};
  const std::string r = mayusculas(nube::recortar(rol));
  return std::find(kRoles.begin(), kRoles.end(), r) != kRoles.end();
}

AprobacionPin ValidarGerentePin(const EntornoSesion& e, const std::string& pinTecleado) {
  const std::string pin = nube::recortar(pinTecleado);
  if (pin.empty()) return {};

  // Kept only as a bcrypt hash: a value in the clear is never a fallback PIN.
  if (e.pinRespaldoHash) {
    const std::string respaldo = nube::recortar(e.pinRespaldoHash());
    if (bcrypt::pareceHash(respaldo) && bcrypt::verificar(pin, respaldo)) return {true, "Gerente"};
  }

  if (e.db) {
    const std::string sede = e.sedeTerminal ? nube::recortar(e.sedeTerminal()) : std::string();
    if (auto filas = usuariosParaGerente(*e.db)) {
      // Role and branch do not depend on the PIN: rule rows out before
      // paying for their bcrypt checks. The first match left still wins.
      std::vector<const FilaGerente*> candidatas;
      for (const auto& f : *filas) {
        if (!esRolGerencial(f.rol)) continue;
        const std::string suSede = nube::recortar(f.sede_id);
        if (mayusculas(nube::recortar(f.rol)) == "GERENTE" && !suSede.empty() && !sede.empty() && suSede != sede)
          continue;
        candidatas.push_back(&f);
      }
      std::vector<std::string> guardados;
      for (const auto* f : candidatas) guardados.push_back(f->pin_hash);
      if (auto i = primeraCoincidencia(pin, guardados)) {
        const FilaGerente& f = *candidatas[*i];
        protegerPinEnClaro(*e.db, f.id, f.pin_hash, pin);
        return {true, f.nombre};
      }
    }
  }

  // In the cloud a GERENTE of another branch is accepted.
  if (auto u = verificarPinOnline(e, pin); u && esRolGerencial(u->rol)) return {true, u->nombre};
  return {};
}

}  // namespace tarvo::sesion
