#pragma once
// One report name per payment method: "Pago Movil", "pago_movil" and
// "PAGO MOVIL" are all booked under "Pago Móvil". The cash-count screen keeps
// a canon of its own in the page, different on purpose.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvo::closing {

// Fixed rules first (substrings of the lower-cased name without "_", " " and
// "-"), then the configured names (case ignored), then the trimmed name;
// blank gives "Otros".
std::string normalizarNombreMetodoCierre(std::string_view nombre, const std::vector<std::string>& configurados);

// The canon over one computation: payment rows repeat a handful of names.
class CanonMetodos {
 public:
  explicit CanonMetodos(std::vector<std::string> configurados) : configurados_(std::move(configurados)) {}
  const std::string& operator()(const std::string& nombre);
  const std::vector<std::string>& configurados() const { return configurados_; }

 private:
  std::vector<std::string> configurados_;
  std::unordered_map<std::string, std::string> hechos_;
};

}  // namespace tarvo::closing
