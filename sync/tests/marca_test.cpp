/*
 * Checks how a stored sync mark becomes the one used in a request: two minutes earlier, in UTC,
 * with its colons escaped. A blank mark gives an empty result silently, while an unreadable one
 * gives an empty result and a log line announcing a full download.
 */
#include <gtest/gtest.h>

#include "sync/bajada/marca.h"

namespace tarvo::sync::bajada {
namespace {

TEST(FormatearUltimaSyncTest, MarcaMenosDosMinutosEnUTCEscapada) {
  struct Caso {
    std::string guardada;
    std::string marca;
    bool registra;
  };
  // 05:31:40 at -04:00 is 09:31:40 UTC, less two minutes 09:29:40. A mark with a space and no zone
  // is read as UTC, but the T form without a zone is refused, as is a bare date.
  const std::vector<Caso> casos = {
      {"", "", false},
      {"   ", "", false},
      {"2026-07-21T09:31:40Z", "2026-07-21T09%3A29%3A40Z", false},
      {"2026-07-21 09:31:40", "2026-07-21T09%3A29%3A40Z", false},
      {"2026-07-21T05:31:40-04:00", "2026-07-21T09%3A29%3A40Z", false},
      {"2026-07-21T09:31:40.750+00:00", "2026-07-21T09%3A29%3A40Z", false},
      {"2026-08-01T00:00:45Z", "2026-07-31T23%3A58%3A45Z", false},
      {"2026-03-05T14:07:09Z", "2026-03-05T14%3A05%3A09Z", false},
      {"ayer", "", true},
      {"2026-13-40 10:00:00", "", true},
      {"2026-07-21", "", true},
      {"2026-07-21T09:31:40", "", true},
  };
  for (const auto& c : casos) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(formatearUltimaSync(c.guardada), c.marca) << c.guardada;
    std::string log = testing::internal::GetCapturedStderr();
    const std::string linea = "[SyncInward] Marca de tiempo previa '" + c.guardada + "' irreconocible (";
    EXPECT_EQ(log.find(linea) != std::string::npos, c.registra) << c.guardada << "\n" << log;
    if (c.registra) {
      EXPECT_NE(log.find("). Se forzará descarga completa."), std::string::npos) << log;
    }
  }
}

TEST(FormatearUltimaSyncTest, LaMarcaGuardadaEsUTCConZ) {
  using namespace std::chrono;
  // The 900 ms are cut off, not rounded up to second 10.
  const auto t = sys_days{year{2026} / 3 / 5} + hours(14) + minutes(7) + seconds(9) + milliseconds(900);
  EXPECT_EQ(marcaUTC(t), "2026-03-05T14:07:09Z");
  EXPECT_EQ(formatearUltimaSync(marcaUTC(t)), "2026-03-05T14%3A05%3A09Z");
}

}  // namespace
}  // namespace tarvo::sync::bajada
