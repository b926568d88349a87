// The confirmation of an X reading or a Z closing, with the currency chosen
// here once more.
import { Loader2 } from 'lucide-react';
import { dos, tasaBs } from './resumen.js';

export default function DialogoAccion({ accion, detalle: d, modo, onModo, ocupado, onConfirmar, onCancelar }) {
  const z = accion === 'Z';
  const opciones = [
    ['usd', 'Solo en Dólares ($ USD)', 'Imprime todos los métodos y totales en divisas', `$${dos(d.venta_neta)}`],
    ['bs', 'Solo en Bolívares (Bs.)', `Convierte todos los cobros y totales a tasa oficial (${dos(tasaBs(d))} Bs)`,
      `Bs ${dos(d.venta_neta * tasaBs(d))}`],
    ['ambos', 'Ambas Monedas ($ y Bs.)', 'Muestra montos en dólares y su equivalente en bolívares', '$ / Bs'],
  ];
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/70 p-4">
      <div role="dialog" aria-modal="true" aria-labelledby="titulo-accion-cierre"
        className="w-full max-w-lg rounded-2xl bg-slate-800 p-5 text-slate-100 shadow-xl">
        <h2 id="titulo-accion-cierre" className="text-xl font-bold">{z ? 'Confirmar Cierre Z' : 'Imprimir Reporte X'}</h2>
        <p className="text-sm text-slate-400">
          {z ? 'Cierre definitivo de turno. Se guardará el corte y sincronizará con la nube.'
            : 'Lectura parcial del turno actual sin cerrar la caja.'}
        </p>
        <div className="my-3 flex justify-between rounded-xl bg-slate-900/60 p-3">
          <div><p className="text-xs text-slate-400">Total a Liquidar</p><p className="text-2xl font-black">${dos(d.venta_neta)}</p></div>
          {d.tasa_bcv > 1 && (
            <div className="text-right"><p className="text-xs text-slate-400">Equivalente en Bs</p><p className="text-lg font-bold">Bs {dos(d.venta_neta * d.tasa_bcv)}</p></div>
          )}
        </div>
        <p className="mb-2 text-sm font-semibold">¿En qué moneda deseas emitir e imprimir el reporte?</p>
        <div role="radiogroup" aria-label="Moneda del reporte" className="flex flex-col gap-2">
          {opciones.map(([m, titulo, linea, importe]) => (
            <button key={m} type="button" role="radio" aria-checked={modo === m} onClick={() => onModo(m)} disabled={ocupado}
              className={`flex min-h-11 items-center justify-between rounded-xl border p-3 text-left ${modo === m ? 'border-blue-500 bg-blue-900/40' : 'border-slate-600'}`}>
              <span><span className="block font-semibold">{titulo}</span><span className="text-xs text-slate-400">{linea}</span></span>
              <span className="font-bold">{importe}</span>
            </button>
          ))}
        </div>
        <div className="mt-4 grid grid-cols-2 gap-3">
          <button type="button" onClick={onCancelar} disabled={ocupado} className="min-h-11 rounded-xl bg-slate-600 font-semibold">Cancelar</button>
          <button type="button" onClick={onConfirmar} disabled={ocupado}
            className={`flex min-h-11 items-center justify-center gap-2 rounded-xl font-bold text-white ${z ? 'bg-red-600' : 'bg-blue-600'}`}>
            {ocupado ? <><Loader2 size={16} className="animate-spin" aria-hidden="true" /> Procesando...</>
              : z ? ' Confirmar Cierre Z' : ' Imprimir Reporte X'}
          </button>
        </div>
      </div>
    </div>
  );
}
