// Cash closing's wrapped operations, apart from its screens: the first
// screen's bridge needs them before the main screen loads.
import { nada, noDisponible, valor } from '../core/puente/defectos.js';
import { faltante } from './sinOperacion.js';

export default {
  ObtenerCuentasPorCobrar: [valor(() => [])],
  MarcarCuentaPagada: [nada],
  ObtenerPropinasCaja: [valor(null)],
  ObtenerResumenVentasCierre: [valor(() => ({}))],
  // The cash count; the screen picks among the dated and undated ones.
  ObtenerCierreMulticuentaPorFecha: [noDisponible('ObtenerCierreMulticuentaPorFecha'), ['']],
  ObtenerCierreMulticuenta: [noDisponible('ObtenerCierreMulticuenta')],
  ObtenerClientesTurnoPorFecha: [noDisponible('ObtenerClientesTurnoPorFecha'), ['']],
  ObtenerClientesTurno: [noDisponible('ObtenerClientesTurno')],
  ObtenerHistorialCierresTurno: [valor(() => [])],
  // The save and the reprint tell the screen they are missing; the import
  // of the branch's closings brings none.
  GuardarCuadreDetallado: [faltante],
  ImprimirTicketCierreTurno: [faltante, ['']],
  SincronizarCierresTurnoNube: [valor(0)],
  LimpiarDraftCierreSQLite: [nada, ['']],
  // The end-of-day screen.
  ObtenerDetalleCierre: [noDisponible('ObtenerDetalleCierre')],
  ImprimirReporteX: [noDisponible('ImprimirReporteX')],
  ProcesarCierreZ: [noDisponible('ProcesarCierreZ')],
  ObtenerHistorialCierresZ: [noDisponible('ObtenerHistorialCierresZ')],
  ReimprimirReporteZ: [noDisponible('ReimprimirReporteZ')],
  // Receivables and debt payments.
  ObtenerClientesConDeudaSede: [valor(() => [])],
  ObtenerDetalleDeudaClienteSede: [valor(() => []), ['', '']],
  ObtenerDeudasLocalesCliente: [valor(() => []), ['']],
  RegistrarPagoDeuda: [noDisponible('RegistrarPagoDeuda')],
  RegistrarAbonoGlobalSede: [noDisponible('RegistrarAbonoGlobalSede')],
  // The count's draft kept in the local database.
  GuardarDraftCierreSQLite: [nada],
  ObtenerDraftCierreSQLite: [valor('')],
};
