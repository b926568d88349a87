// The left column: the currency, the X and Z tiles, the report card and the
// printing note.
import { FileText, Lock, Printer, Receipt } from 'lucide-react';
import { dos, rangoDocumentos } from './resumen.js';

const TOGGLES = [['usd', ' Dólares ($)'], ['bs', ' Bolívares (Bs)'], ['ambos', ' Ambos ($/Bs)']];

export default function ColumnaInforme({ detalle: d, modo, onModo, onAccion }) {
  return (
    <div className="flex flex-col gap-4 lg:col-span-5">
      <section data-tour="cierres-moneda" className="rounded-xl border border-slate-700 bg-slate-800/60 p-4">
        <div className="mb-3 flex items-center justify-between text-sm">
          <span className="font-semibold"> Moneda del Cierre:</span>
          {d.tasa_bcv > 1 && <span className="text-slate-400">Tasa: {dos(d.tasa_bcv)} Bs</span>}
        </div>
        <div className="grid grid-cols-3 gap-2" role="group" aria-label="Moneda del Cierre">
          {TOGGLES.map(([m, etiqueta]) => (
            <button key={m} type="button" aria-pressed={modo === m} onClick={() => onModo(m)}
              className={`min-h-11 rounded-lg px-2 text-sm font-semibold ${modo === m ? 'bg-blue-600 text-white' : 'bg-slate-700 text-slate-200'}`}>
              {etiqueta}
            </button>
          ))}
        </div>
      </section>

      <div className="grid grid-cols-2 gap-3">
        <button type="button" data-tour="cierres-x" onClick={() => onAccion('X')}
          className="flex min-h-24 flex-col items-center justify-center rounded-xl bg-blue-700 p-4 text-white">
          <Printer size={28} aria-hidden="true" />
          <span className="mt-1 text-lg font-bold">Reporte X</span>
          <span className="text-xs opacity-80">Lectura parcial</span>
        </button>
        <button type="button" data-tour="cierres-z" onClick={() => onAccion('Z')}
          className="flex min-h-24 flex-col items-center justify-center rounded-xl bg-red-600 p-4 text-white">
          <Lock size={28} aria-hidden="true" />
          <span className="mt-1 text-lg font-bold">Cierre Z</span>
          <span className="text-xs opacity-80">Cierre definitivo</span>
        </button>
      </div>

      <section className="rounded-xl border border-slate-700 bg-slate-800/60 p-4 text-sm">
        <h3 className="mb-2 flex items-center justify-between font-bold">
          <span className="flex items-center gap-2"><FileText size={16} aria-hidden="true" /> Informe Z</span>
          <span>#{d.numero_informe || 1}</span>
        </h3>
        <dl className="space-y-1">
          {d.primer_documento && (
            <div className="flex justify-between"><dt>Rango tickets:</dt><dd>{rangoDocumentos(d)}</dd></div>
          )}
          <div className="flex justify-between"><dt>Transacciones del turno:</dt><dd>{d.cantidad_ventas} ventas</dd></div>
          {d.cantidad_creditos > 0 && (
            <div className="flex justify-between"><dt>Ventas a crédito:</dt><dd>{d.cantidad_creditos} (${dos(d.total_credito)})</dd></div>
          )}
          {d.total_descuentos > 0 && (
            <div className="flex justify-between"><dt>Descuentos aplicados:</dt><dd>{d.cantidad_descuentos} (-${dos(d.total_descuentos)})</dd></div>
          )}
          {d.total_reembolsos > 0 && (
            <div className="flex justify-between"><dt>Devoluciones registradas:</dt><dd>{d.cantidad_devoluciones} (-${dos(d.total_reembolsos)})</dd></div>
          )}
        </dl>
      </section>

      <p className="flex gap-2 rounded-xl bg-slate-800/40 p-3 text-xs text-slate-400">
        <Receipt size={16} className="shrink-0" aria-hidden="true" />
        <span><strong> Impresión X y Z</strong>: Los reportes <b>X</b> y <b>Z</b> utilizan automáticamente la misma configuración de impresión de tus recibos (impresora, tipografía, escala, márgenes, moneda y encabezado/pie).</span>
      </p>
    </div>
  );
}
