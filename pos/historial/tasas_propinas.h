#pragma once
// The rates stored with local tipped sales, by order id: what a cloud sale
// without a payment rate falls back to (the tips report reads the same).
#include <map>
#include <set>
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct TasasPropinas {
  std::map<std::string, double> tasas;  // only rates above 1
  std::set<std::string> ids;
};

// Orders with a tip, left by a person (not "sistema"). Never fails: without
// a database or when the query fails both tables are empty.
TasasPropinas cargarTasasYIDsLocalesPropinas(App& app);

}  // namespace tarvo::pos
