#pragma once
// Which currencies a receipt, a pre-bill or a drawn report shows, from the
// receipt currency word compared exactly.
#include <string_view>

namespace tarvo {

struct MonedasTicket {
  bool dolares = true;
  bool bolivares = false;
};

// "usd" and "" show dollars, "bs" bolívares, "ambos" both; any other word
// shows both too, so no amount is ever left out.
constexpr MonedasTicket monedasTicket(std::string_view moneda) {
  if (moneda == "usd" || moneda.empty()) return {true, false};
  if (moneda == "bs") return {false, true};
  return {true, true};
}

}  // namespace tarvo
