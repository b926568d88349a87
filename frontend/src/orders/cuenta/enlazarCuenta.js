// The open-account actions bound to the main screen's sale and list, as the
// counter's buttons and the tables view take them. `leer()` gives the
// current {venta, puente, rubro, cajero, showToast, recargarCuentas,
// cuentasAbiertas, onVista}, so the bound object can stay the same.
import * as a from './accionesCuenta.js';
import { pagadaEnMesa } from '../cuentaAbierta.js';
import CamposCuenta from './CamposCuenta.jsx';

export function enlazarCuenta(leer) {
  return {
    // The table and waiter fields the counter shows above its cart.
    Campos: CamposCuenta,
    recargarCuentas: () => leer().recargarCuentas(),
    abrir: (cuenta) => a.abrirCuenta(leer(), cuenta),
    liberar: (cuenta) => a.liberarMesa(leer(), cuenta),
    anular: (cuenta) => a.anularDesdeTarjeta(leer(), cuenta),
    reimprimir: (cuenta) => a.reimprimir(leer(), cuenta),
    guardarCocina: () => a.guardarCocina(leer()),
    guardarSinImprimir: () => a.guardarSinImprimir(leer()),
    ponerEnEspera: () => a.ponerEnEspera(leer()),
    imprimirPrecuenta: () => a.imprimirPrecuenta(leer()),
    vaciarCarrito: () => a.vaciarCarrito(leer()),
    liberarCargada: () => a.liberarCargada(leer()),
    // The loaded account, when it was paid at the table.
    pagadaCargada: () => {
      const d = leer();
      const id = d.venta.leer().ordenId;
      return Boolean(id) && pagadaEnMesa((d.cuentasAbiertas ?? []).find((c) => c.id === id));
    },
  };
}
