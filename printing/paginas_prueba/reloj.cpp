/*
 * Reads the machine's clock and writes it as text for the test pages.
 */
#include "printing/paginas_prueba/reloj.h"

#include <fmt/format.h>

namespace tarvo {

std::tm horaLocal() {
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  // Fills a local struct, so tasks running at once share no static buffer.
  localtime_r(&ahora, &t);
  return t;
}

std::string fechaHora12(const std::tm& t) {
  // Hour 0 gives 12, hour 13 gives 1.
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d} {}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, h,
                     t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}

std::string fechaHora24(const std::tm& t) {
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                     t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace tarvo
