#pragma once
// The branch's newest shift closings, from every till, brought from the
// cloud into Cierres_Turno under the cloud's ids, so the closing history and
// its receipt work offline. A closing this till sent comes back as a second
// row: rows are matched by the cloud's id alone.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::cierres {

// Two requests whatever the number of closings: at most 50 closings and
// 2,000 lines. The number of rows inserted or rewritten; nothing is asked
// for an unlinked branch or without a token.
Resultado<int> sincronizarCierresNubeSede(App& app, const std::string& sede, const std::string& token);

}  // namespace tarvo::sync::cierres
