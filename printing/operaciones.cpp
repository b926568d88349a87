// Printing's whole surface towards the page.
#include "printing/operaciones.h"

#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/paginas_prueba/test_impresora.h"

namespace tarvo {

void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetPrinterConfig", app, &GetPrinterConfig);
  ops.agregar("SavePrinterConfig", app, &SavePrinterConfig);
  ops.agregar("ObtenerImpresoras", app, &ObtenerImpresoras);
  ops.agregar("TestImpresora", app, &TestImpresora);
  ops.agregar("TestImpresoraGDI", app, &TestImpresoraGDI);
  ops.agregar("TestImpresoraEstacionGDI", app, &TestImpresoraEstacionGDI);
}

}  // namespace tarvo
