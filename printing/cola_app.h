#pragma once
// The spooler an App prints through: the process's own (CUPS or the capture
// folder), unless a test gives this App another.
#include "core/app/app.h"
#include "platform/impresion/cola.h"

namespace tarvo {

struct ColaDeApp {
  impresion::ColaImpresion* cola = nullptr;  // not owned; null: the process's
};

inline impresion::ColaImpresion& colaDe(App& app) {
  impresion::ColaImpresion* c = app.estado<ColaDeApp>().cola;
  return c ? *c : impresion::colaProceso();
}

}  // namespace tarvo
