#pragma once
// Who signs a Z report or a shift closing when nobody is signed in.
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The signed-in cashier; for nobody (or "cajero-1") a cashier, manager,
// admin or master of the branch, else of no branch, smallest id first,
// never a waiter ("mesero-…"), "cajero-1" or "sistema"; else the
// installation's `usuario_id_respaldo`; else "".
std::string resolverUsuarioCierre(App& app);

}  // namespace tarvo::closing
