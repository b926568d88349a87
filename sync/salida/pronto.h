#pragma once
// One outbox row sent at once, right after the writer queued it, through the
// worker's own dispatch: held against the worker and the immediate flush, so
// it goes once, and left in the outbox when it fails, for the worker to try
// again at its pace.
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// On a task of the App. Nothing is sent while the breaker is open, while the
// row's sale still waits in the outbox, or without a cloud in the settings.
void enviarFilaPronto(App& app, const std::string& filaId);

}  // namespace tarvo::sync::salida
