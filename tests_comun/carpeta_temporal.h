/*
 * mkdtemp makes a uniquely named directory at construction, ruta() and operator/ hand out paths in
 * it, and the destructor deletes the tree; copying is barred so that just one object deletes it.
 */
#pragma once
// A throw-away folder, removed with everything in it when the test ends.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvo::pruebas {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "tarvo-prueba-XXXXXX").string();
    ruta_ = ::mkdtemp(plantilla.data());
  }
  ~CarpetaTemporal() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(ruta_, ec);
  }
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  const std::filesystem::path& ruta() const { return ruta_; }
  std::string operator/(const std::string& nombre) const { return (ruta_ / nombre).string(); }

 private:
  std::filesystem::path ruta_;
};

}  // namespace tarvo::pruebas
