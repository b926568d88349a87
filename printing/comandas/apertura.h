#pragma once
// When an order was opened, for the "Apertura:" line of a reprint.
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

class App;

// The order's `fecha_creacion` in the company zone `zona` as
// "dd/mm/yy hh:mm AM". Nothing when the order is not stored, the read
// fails or the stamp is empty or unreadable: the line is then left out.
std::optional<std::string> aperturaPedido(App& app, std::string_view ordenId, std::string_view zona);

}  // namespace tarvo
