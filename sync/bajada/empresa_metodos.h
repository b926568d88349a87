#pragma once
// The branch's closing mode, the company's settings and its payment methods,
// written inside the pull's transaction.
#include <optional>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

struct MetodoDerivado {
  std::string canal;
  bool requiereBanco = false;
};

// From the name alone, tested in Unicode lower case.
MetodoDerivado derivarMetodo(const std::string& nombre);

// "GENERAL" or "TURNOS" from the first row; nothing without one.
void escribirModoCierre(bd::Enlace& tx, const std::optional<std::vector<SedeNube>>& sedes);

// The settings of row 1 and every method; returns how many were written.
int escribirEmpresaYMetodos(bd::Enlace& tx, const std::optional<std::vector<EmpresaNube>>& empresas);

}  // namespace tarvo::sync::bajada
