// The sale counter's wrapped operations, apart from its screens: the first
// screen's bridge needs them before the main screen loads.
import { falla, nada, noDisponible, valor } from '../core/puente/defectos.js';

export default {
  ObtenerCatalogo: [valor(() => [])],
  ObtenerMetodosPago: [valor(() => ['Efectivo'])],
  // No fallback: a back end without it gives no configured methods.
  ObtenerMetodosPagoDetallados: [noDisponible('ObtenerMetodosPagoDetallados')],
  FinalizarVenta: [noDisponible('FinalizarVenta')],
  ImprimirPrecuenta: [nada],
  BuscarClienteCedula: [valor(null)],
  BuscarClientes: [valor(() => [])],
  ActualizarCliente: [noDisponible('ActualizarCliente')],
  GuardarClienteLocal: [noDisponible('GuardarClienteLocal')],
  ObtenerListasPrecios: [valor(() => [])],
  AsignarListaPrecioCliente: [falla('La asignación de tarifa no está disponible en esta versión del terminal.')],
  ObtenerHistorialVentas: [valor(() => []), ['', '']],
  ObtenerHistorialNube: [valor(() => []), ['', '']],
  BuscarHistorialVentas: [valor(() => []), ['']],
  ObtenerDetallesNube: [valor(() => []), ['']],
  AbrirVentaEnWeb: [falla('Tarvo Web no está disponible en esta versión del terminal.'), ['']],
};
