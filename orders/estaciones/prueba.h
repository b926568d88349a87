#pragma once
// The test of one station's output: a short ticket on a paper station, a
// test order on a kitchen display screen.
#include <ctime>
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// The station by id: a screen gets the test order through the cloud, an
// ESC/POS station (or any, when the receipt printer is ESC/POS) the raw test
// ticket, any other the drawn test page. One copy, whatever its copies.
Resultado<void> TestImpresoraEstacion(App& app, const std::string& id);

// The raw test ticket for a station's name, printer text and font scale
// (percent, already defaulted) at the given local time.
std::string ticketPruebaEstacion(const std::string& nombre, const std::string& impresora, long long escala,
                                 const std::tm& local);

// "dd/mm/yyyy hh:mm AM": written by hand so no locale can change it.
std::string fechaPrueba(const std::tm& local);

}  // namespace tarvo::orders
