// What cash closing adds to the page: the receivables, tips, cash-count and
// end-of-day views, their tours and their wrapped operations.
import { CalendarCheck, ClipboardList, Coins, CreditCard } from 'lucide-react';
import operaciones from './operaciones.js';
import CuentasPorCobrar from './CuentasPorCobrar.jsx';
import PantallaPropinas from './PantallaPropinas.jsx';
import CierreCaja from './CierreCaja.jsx';
import FinalizarDia from './FinalizarDia.jsx';
import { MODULOS_GUIA } from './guia.js';
import { adelantarResumen } from './finalizar/lecturaResumen.js';

export default {
  nombre: 'closing',
  vistas: [
    { id: 'deudas', lugar: 'gestion', orden: 20, etiqueta: 'Cuentas por Cobrar', Icono: CreditCard, Componente: CuentasPorCobrar },
    { id: 'propinas', lugar: 'gestion', orden: 30, etiqueta: 'Propinas', Icono: Coins, completa: true, Componente: PantallaPropinas },
    { id: 'cuadre', lugar: 'gestion', orden: 40, etiqueta: 'Cierre de Caja', Icono: ClipboardList, Componente: CierreCaja },
    { id: 'cierres', lugar: 'administracion', orden: 10, etiqueta: 'Finalizar Día', Icono: CalendarCheck, Componente: FinalizarDia, adelantar: adelantarResumen },
  ],
  modulosGuia: MODULOS_GUIA,
  operaciones,
};
