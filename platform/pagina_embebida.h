#pragma once
// The page's files (index.html, one script, one style sheet), built by Vite
// and linked into the executable, each with its brotli and gzip forms made at
// build time when they are smaller.
#include <span>
#include <string_view>

namespace tarvo {

struct ArchivoPagina {
  std::string_view ruta;   // "/index.html", "/assets/app.js", ...
  std::string_view datos;
  std::string_view brotli = {};  // empty: not worth compressing
  std::string_view gzip = {};
};

// Defined by the generated table that the build links into the executable.
std::span<const ArchivoPagina> archivosPaginaEmbebida();

}  // namespace tarvo
