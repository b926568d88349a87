// Printing's whole surface towards the page.
#include "printing/operaciones.h"

#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo {

void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetPrinterConfig", app, &GetPrinterConfig);
  ops.agregar("SavePrinterConfig", app, &SavePrinterConfig);
  ops.agregar("ObtenerImpresoras", app, &ObtenerImpresoras);
}

}  // namespace tarvo
