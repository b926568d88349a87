#pragma once
// The shape of a stored timestamp, before any zone is applied.
#include <date/date.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace tarvo {

struct MarcaLeida {
  enum class Tipo {
    ConOffset,  // the text carries its own offset (or Z)
    SinOffset,  // date and time only: UTC
    SoloFecha,  // YYYY-MM-DD: midnight in the company zone
  };
  Tipo tipo;
  date::local_days dia;
  std::chrono::seconds hora{0};  // since midnight
  std::chrono::nanoseconds fraccion{0};
  std::chrono::seconds offset{0};
};

// Reads the already trimmed text; the whole text must match one form.
std::optional<MarcaLeida> leerMarca(std::string_view s);

}  // namespace tarvo
