#pragma once
// Fixed offsets for zone names the system database does not know. No
// daylight-saving rules: the offset holds all year.
#include <chrono>
#include <optional>
#include <string_view>

#include "core/zona_horaria/zona_empresa.h"

namespace tarvo {

// The zone of the table whose name matches ignoring case, named as the table
// writes it.
std::optional<ZonaEmpresa> buscarZonaFija(std::string_view nombre);

// Last resort when no one knows the name.
ZonaEmpresa zonaRespaldoVET();

}  // namespace tarvo
