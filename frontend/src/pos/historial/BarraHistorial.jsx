// The history's header: title, mode, dates and the toolbar.
import { ArrowLeftRight, FileDown, LogOut, Printer, Receipt, RotateCcw, UserPlus } from 'lucide-react';
import { SelectorPeriodo } from '../../core/fechas/index.js';

function Boton({ titulo, texto, Icono, onClick, disabled = false, clase = '' }) {
  return (
    <button
      type="button"
      title={titulo}
      onClick={onClick}
      disabled={disabled}
      className={`inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold whitespace-nowrap hover:bg-elevado disabled:cursor-not-allowed disabled:opacity-40 ${clase}`}
    >
      {Icono && <Icono size={16} aria-hidden="true" />}
      {texto}
    </button>
  );
}

export default function BarraHistorial({
  modo, onModo, desde, hasta, onFechas, onHoy, onMes,
  conSeleccion, reembolsoActivo, onPdf, onRecibo, onMetodo, onReembolso, onSalir,
}) {
  const modoBoton = (id, texto) => (
    <button
      type="button"
      aria-pressed={modo === id}
      onClick={() => onModo(id)}
      className={`h-11 px-4 text-sm font-semibold ${modo === id ? 'bg-indigo-600 text-white' : 'text-suave hover:bg-elevado'}`}
    >
      {texto}
    </button>
  );
  return (
    <header className="flex flex-wrap items-center gap-2">
      <h2 className="mr-2 text-xl font-bold">Historial de Ventas</h2>
      <div role="group" aria-label="Origen" className="flex overflow-hidden rounded-lg border border-borde">
        {modoBoton('local', 'Esta Caja')}
        {modoBoton('sede', 'Todas las cajas')}
      </div>
      <SelectorPeriodo startDate={desde} endDate={hasta} onChange={onFechas} />
      <Boton titulo="Ventas de hoy" texto="Hoy" onClick={onHoy} />
      <Boton titulo="Ventas del mes actual" texto="Este mes" onClick={onMes} />
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <Boton titulo="Asignar Cliente" texto="Cliente" Icono={UserPlus} />
        <Boton titulo="Imprimir Factura A4" texto="Imprimir" Icono={Printer} />
        <Boton titulo="Ver y Guardar como PDF" texto="PDF" Icono={FileDown} onClick={onPdf} />
        <Boton titulo="Imprimir Ticket Térmico" texto="Recibo" Icono={Receipt} onClick={onRecibo} disabled={!conSeleccion} />
        <Boton titulo="Cambiar métodos o montos de pago si el cajero se equivocó" texto="Método" Icono={ArrowLeftRight} onClick={onMetodo} disabled={!conSeleccion} />
        <Boton titulo="Reembolso" texto="Reembolso" Icono={RotateCcw} onClick={onReembolso} disabled={!reembolsoActivo} />
        <Boton titulo="Cerrar Historial (Volver al Catálogo)" texto="Salir" Icono={LogOut} onClick={onSalir} clase="text-red-400" />
      </div>
    </header>
  );
}
