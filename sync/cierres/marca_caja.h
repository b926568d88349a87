#pragma once
// The till's mark on the shift label a closing carries in the cloud. Each
// till numbers its shifts alone, so without it two tills counting one date
// as one cashier would name the same cloud closing and one till's count
// would be taken for the other's. The local label stays as the count wrote it.
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::sync::cierres {

// " · Caja " and the first 8 characters of the till's instance id; "" when
// the till has none yet.
std::string marcaDeCaja(App& app);

// The label with this till's own mark taken off (a closing of its own read
// back from the cloud); another till's mark stays.
std::string sinMarcaPropia(App& app, std::string turno);

}  // namespace tarvo::sync::cierres
