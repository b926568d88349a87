// The right column: the net, the methods, the discounts, the refunds and the
// closing line, all in the chosen currency.
import { Calculator, ListChecks, RotateCcw, Tag } from 'lucide-react';
import Importe from './Importe.jsx';
import { dos, iconoMetodo, metodosDeTarjeta, reembolsosOrdenados, tasaBs } from './resumen.js';

function Neto({ d, modo }) {
  if (modo === 'bs') {
    return (
      <>
        <p className="text-4xl font-black">Bs {dos(d.venta_neta * tasaBs(d))}</p>
        {d.tasa_bcv > 1 && <p className="text-sm text-slate-400">Tasa BCV: {dos(d.tasa_bcv)} Bs/$</p>}
      </>
    );
  }
  return (
    <>
      <p className="text-4xl font-black">${dos(d.venta_neta)}</p>
      {modo === 'ambos' && d.tasa_bcv > 1 && (
        <p className="text-sm text-slate-400">≈ Bs {dos(d.venta_neta * d.tasa_bcv)} (Tasa: {dos(d.tasa_bcv)})</p>
      )}
    </>
  );
}

function Celda({ titulo, x, modo, d, resta }) {
  const t = modo === 'bs' ? `${resta ? '-' : ''}Bs ${dos(x * tasaBs(d))}` : `${resta ? '-' : ''}$${dos(x)}`;
  return (
    <div className="rounded-lg bg-slate-900/50 p-2 text-center">
      <p className="text-xs text-slate-400">{titulo}</p>
      <p className="font-bold">{t}</p>
    </div>
  );
}

function Fila({ nombre, x, modo, d, resta, color }) {
  const { Icono, color: tono } = iconoMetodo(nombre);
  return (
    <li className="flex items-center justify-between gap-2 py-1">
      <span className="flex items-center gap-2"><Icono size={16} className={color ?? tono} aria-hidden="true" />{nombre}:</span>
      <Importe x={x} modo={modo} detalle={d} resta={resta} brillo={x > 0.004} />
    </li>
  );
}

export default function ColumnaTotales({ detalle: d, modo }) {
  const metodos = metodosDeTarjeta(d);
  const reembolsos = reembolsosOrdenados(d);
  const hayReembolsos = d.total_reembolsos > 0;
  return (
    <div data-tour="cierres-totales" className="flex flex-col gap-4 lg:col-span-7">
      <section className="rounded-xl border border-emerald-700 bg-emerald-900/20 p-4">
        <div className="flex items-start justify-between">
          <div>
            <h3 className="flex items-center gap-2 text-sm font-semibold"><Calculator size={16} aria-hidden="true" /> Total Sistema (Neto)</h3>
            <Neto d={d} modo={modo} />
          </div>
          <div className="text-right text-xs">
            <span className="rounded-full bg-emerald-700 px-2 py-1 font-bold text-white">Total a Liquidar</span>
            <p className="mt-1 text-slate-400">{hayReembolsos ? 'Cobrado - Devoluciones' : 'Total del turno'}</p>
          </div>
        </div>
        <div className="mt-3 grid grid-flow-col gap-2">
          <Celda titulo="Total Cobrado" x={d.ventas_brutas} modo={modo} d={d} />
          {d.total_descuentos > 0 && <Celda titulo="Descuentos" x={d.total_descuentos} modo={modo} d={d} resta />}
          {hayReembolsos && <Celda titulo="Devoluciones" x={d.total_reembolsos} modo={modo} d={d} resta />}
          <Celda titulo="Total Neto" x={d.venta_neta} modo={modo} d={d} />
        </div>
      </section>

      <section className="rounded-xl border border-slate-700 bg-slate-800/60 p-4 text-sm">
        <h3 className="mb-2 flex items-center justify-between font-bold">
          <span className="flex items-center gap-2"><ListChecks size={16} aria-hidden="true" /> Métodos de pago</span>
          <span className="text-xs text-slate-400">{metodos.length} {metodos.length === 1 ? 'método' : 'métodos'}</span>
        </h3>
        <ul aria-label="Métodos de pago" className="divide-y divide-slate-700">
          {metodos.map((m) => <Fila key={m.nombre} nombre={m.nombre} x={m.monto} modo={modo} d={d} />)}
        </ul>
        <p className="mt-2 flex justify-between border-t border-slate-600 pt-2 font-bold">
          <span>Total cobrado:</span><Importe x={d.ventas_brutas} modo={modo} detalle={d} />
        </p>
      </section>

      {d.total_descuentos > 0 && (
        <section className="rounded-xl border border-slate-700 bg-slate-800/60 p-4 text-sm">
          <h3 className="flex items-center justify-between font-bold">
            <span className="flex items-center gap-2"><Tag size={16} aria-hidden="true" /> Descuentos aplicados:</span>
            <span>{d.cantidad_descuentos} {d.cantidad_descuentos === 1 ? 'venta' : 'ventas'}</span>
          </h3>
          <p className="mt-2 flex justify-between"><span>Total descuentos:</span><Importe x={d.total_descuentos} modo={modo} detalle={d} resta /></p>
        </section>
      )}

      {hayReembolsos && (
        <section className="rounded-xl border border-rose-800 bg-rose-900/20 p-4 text-sm">
          <h3 className="flex items-center justify-between font-bold">
            <span className="flex items-center gap-2"><RotateCcw size={16} aria-hidden="true" /> Devoluciones:</span>
            <span>{d.cantidad_devoluciones} {d.cantidad_devoluciones === 1 ? 'devolución' : 'devoluciones'}</span>
          </h3>
          <ul aria-label="Devoluciones" className="mt-2">
            {reembolsos.map((r) => <Fila key={r.nombre} nombre={r.nombre} x={r.monto} modo={modo} d={d} resta color="text-rose-400" />)}
          </ul>
          <p className="mt-2 flex justify-between font-bold"><span>Devoluciones totales:</span><Importe x={d.total_reembolsos} modo={modo} detalle={d} resta /></p>
        </section>
      )}

      <section className="flex items-center justify-between rounded-xl bg-slate-900/60 p-4">
        <div>
          <p className="font-bold">Total Sistema:</p>
          <p className="text-xs text-slate-400">
            {hayReembolsos
              ? `= Total cobrado ($${dos(d.ventas_brutas)}) - Devoluciones (-$${dos(d.total_reembolsos)})`
              : 'Total neto del turno'}
          </p>
        </div>
        <span className="text-xl font-black"><Importe x={d.venta_neta} modo={modo} detalle={d} /></span>
      </section>
    </div>
  );
}
