// What cash closing adds to the page: the receivables, tips, cash-count and
// end-of-day views, their tours and their wrapped operations.
import { CalendarCheck, ClipboardList, Coins, CreditCard } from 'lucide-react';
import { nada, noDisponible, valor } from '../core/puente/defectos.js';
import CuentasPorCobrar from './CuentasPorCobrar.jsx';
import PantallaPropinas from './PantallaPropinas.jsx';
import CierreCaja from './CierreCaja.jsx';
import FinalizarDia from './FinalizarDia.jsx';
import { MODULOS_GUIA } from './guia.js';
import { faltante } from './sinOperacion.js';

export default {
  nombre: 'closing',
  vistas: [
    { id: 'deudas', lugar: 'gestion', orden: 20, etiqueta: 'Cuentas por Cobrar', Icono: CreditCard, Componente: CuentasPorCobrar },
    { id: 'propinas', lugar: 'gestion', orden: 30, etiqueta: 'Propinas', Icono: Coins, completa: true, Componente: PantallaPropinas },
    { id: 'cuadre', lugar: 'gestion', orden: 40, etiqueta: 'Cierre de Caja', Icono: ClipboardList, Componente: CierreCaja },
    { id: 'cierres', lugar: 'administracion', orden: 10, etiqueta: 'Finalizar Día', Icono: CalendarCheck, Componente: FinalizarDia },
  ],
  modulosGuia: MODULOS_GUIA,
  operaciones: {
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
    RegistrarPagoDeuda: [noDisponible('RegistrarPagoDeuda')],
    RegistrarAbonoGlobalSede: [noDisponible('RegistrarAbonoGlobalSede')],
    // The count's draft kept in the local database.
    GuardarDraftCierreSQLite: [nada],
    ObtenerDraftCierreSQLite: [valor('')],
  },
};
