#pragma once
// The page's files (index.html, one script, one style sheet), built by Vite
// and linked into the executable.
#include <span>
#include <string_view>

namespace tarvo {

struct ArchivoPagina {
  std::string_view ruta;   // "/index.html", "/assets/app.js", ...
  std::string_view datos;
};

// Defined by the generated table that the build links into the executable.
std::span<const ArchivoPagina> archivosPaginaEmbebida();

}  // namespace tarvo
