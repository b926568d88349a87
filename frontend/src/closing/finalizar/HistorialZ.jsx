// The stored Z reports, newest first, each with its reprint.
import { Archive, Printer, RefreshCw } from 'lucide-react';
import { formatearFechaHora } from '../../core/fechas/index.js';
import { dos, rangoDocumentos } from './resumen.js';

const FORMATO = { dateStyle: 'medium', timeStyle: 'short' };
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function TarjetaZ({ z, imprimiendo, onReimprimir }) {
  const neta = num(z.venta_neta) || num(z.total_sistema);
  const tasa = num(z.tasa_bcv);
  const chips = Object.entries(z.por_metodo && typeof z.por_metodo === 'object' ? z.por_metodo : {})
    .filter(([, m]) => num(m) > 0.001);
  return (
    <li className="rounded-xl border border-slate-700 bg-slate-800/60 p-4">
      <div className="flex items-start justify-between gap-3">
        <div className="flex items-center gap-3">
          <span className="rounded-lg bg-red-700 px-2 py-1 font-black text-white">#{z.numero_informe}</span>
          <div>
            <p className="font-bold">Informe Z #{z.numero_informe} <span className="ml-1 rounded bg-slate-700 px-1 text-xs">Corte Final</span></p>
            <p className="text-xs text-slate-400">{formatearFechaHora(z.fecha_cierre, 'America/Caracas', FORMATO)}</p>
          </div>
        </div>
        <div className="text-right">
          <p className="text-xs text-slate-400">Venta Neta</p>
          <p className="font-black">${dos(neta)}</p>
          {tasa > 1 && <p className="text-xs text-slate-400">Bs {dos(neta * tasa)}</p>}
        </div>
        <button type="button" title="Reimprimir ticket térmico en la impresora" onClick={() => onReimprimir(z.id)}
          disabled={imprimiendo} className="flex min-h-11 items-center gap-1 rounded-lg bg-slate-700 px-3 text-sm font-semibold">
          <Printer size={16} aria-hidden="true" />{imprimiendo ? 'Imprimiendo...' : 'Reimprimir'}
        </button>
      </div>
      <div className="mt-3 grid grid-cols-4 gap-2 text-center text-xs">
        <div><p className="text-slate-400">Transacciones</p><p className="font-bold">{num(z.cantidad_ventas)}</p></div>
        <div><p className="text-slate-400">Ventas Brutas</p><p className="font-bold">${dos(num(z.ventas_brutas) || num(z.total_sistema))}</p></div>
        <div><p className="text-slate-400">Rango Comprobantes</p><p className="font-bold">{z.primer_documento ? rangoDocumentos(z) : 'N/A'}</p></div>
        <div><p className="text-slate-400">Tasa Oficial</p><p className="font-bold">{dos(tasa)} Bs</p></div>
      </div>
      {chips.length > 0 && (
        <ul aria-label={`Métodos del informe ${z.numero_informe}`} className="mt-2 flex flex-wrap gap-1 text-xs">
          {chips.map(([m, x]) => <li key={m} className="rounded-full bg-slate-700 px-2 py-0.5">{m}: ${dos(x)}</li>)}
        </ul>
      )}
    </li>
  );
}

export default function HistorialZ({ lista, cargando, reimprimiendo, onActualizar, onReimprimir }) {
  return (
    <section>
      <div className="mb-3 flex items-center justify-between gap-3">
        <div>
          <h3 className="font-bold">Historial de Cierres Diarios (Reportes Z)</h3>
          <p className="text-xs text-slate-400">Cortes definitivos procesados en esta terminal con desglose contable e histórico para reimpresión.</p>
        </div>
        <button type="button" onClick={onActualizar} disabled={cargando} className="flex min-h-11 items-center gap-1 rounded-lg bg-slate-700 px-3 text-sm">
          <RefreshCw size={16} className={cargando ? 'animate-spin' : ''} aria-hidden="true" />Actualizar
        </button>
      </div>
      {cargando ? (
        <p className="text-slate-400">Cargando reportes Z históricos...</p>
      ) : lista.length === 0 ? (
        <div className="flex flex-col items-center gap-2 p-8 text-center text-slate-400">
          <Archive size={32} aria-hidden="true" />
          <p className="font-semibold">No hay Reportes Z registrados aún</p>
          <p className="text-sm">Al confirmar un Cierre Z desde la pestaña "Cerrar Registro", se archivará aquí automáticamente con su desglose contable e histórico para reimpresión.</p>
        </div>
      ) : (
        <ul aria-label="Reportes Z" className="flex flex-col gap-3">
          {lista.map((z) => <TarjetaZ key={z.id} z={z} imprimiendo={reimprimiendo === z.id} onReimprimir={onReimprimir} />)}
        </ul>
      )}
    </section>
  );
}
