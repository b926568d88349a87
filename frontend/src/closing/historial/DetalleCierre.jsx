// "Detalle de Cierre": one closing's figures and its rows by method and bank.
import { ArrowLeft } from 'lucide-react';
import { dinero } from '../cuadre/figuras.js';
import { cajeroDe, cifrasCierre, fechaDetalle, gruposCierre, referenciaDe, textoDiferencia } from './historialCierres.js';
import BotonReimprimir from './BotonReimprimir.jsx';

const enDolares = (monto, tasa) => dinero(monto / tasa);

function Grupo({ g, tasa }) {
  const ves = g.moneda === 'VES' && tasa > 1;
  return (
    <details open aria-label={g.nombre} className="rounded-lg border border-borde bg-fondo">
      <summary className="flex min-h-11 cursor-pointer flex-wrap items-center gap-x-3 px-3 py-2">
        <span className="font-bold">{g.nombre}</span>
        <span className="text-xs text-suave">{g.filas.length} pagos</span>
        <span className="ml-auto font-bold tabular-nums">{dinero(g.total)} {g.moneda}</span>
        {ves && <span className="text-xs tabular-nums text-suave">~${enDolares(g.total, tasa)}</span>}
      </summary>
      <div className="flex flex-col gap-2 px-3 pb-3">
        {g.bancos.map((b) => (
          <div key={b.banco} className="rounded border border-borde p-2">
            <p className="flex flex-wrap gap-x-2 text-sm font-semibold">
              {b.banco}
              <span className="tabular-nums">{dinero(b.total)} {g.moneda}</span>
              {ves && <span className="text-xs tabular-nums text-suave">(~${enDolares(b.total, tasa)})</span>}
            </p>
            <ul className="text-xs">
              {b.filas.map((f, i) => (
                // eslint-disable-next-line react/no-array-index-key
                <li key={i} className="flex gap-2 tabular-nums">
                  <span>Ref: {referenciaDe(f)}</span>
                  {String(f?.cliente ?? '').trim() && <span>({String(f.cliente).trim()})</span>}
                  <span className="ml-auto">{dinero(f?.monto)} {g.moneda}</span>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </details>
  );
}

export default function DetalleCierre({ cierre, imprimiendo, onReimprimir, onVolver }) {
  const f = cifrasCierre(cierre);
  const grupos = gruposCierre(cierre);
  const hora = String(cierre?.hora_cierre ?? '').trim();
  const obs = String(cierre?.observaciones ?? '').trim();
  return (
    <section aria-label="Detalle de Cierre" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" onClick={onVolver} title="Volver al Historial" aria-label="Volver al Historial"
          className="inline-flex h-11 w-11 items-center justify-center rounded-lg border border-borde">
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <div className="min-w-0 flex-1">
          <h3 className="text-lg font-bold">Detalle de Cierre</h3>
          <p className="text-sm text-suave">
            {fechaDetalle(cierre?.fecha_cierre)} - {String(cierre?.sede_nombre ?? '').trim()} • {String(cierre?.turno ?? '').trim() || 'Turno 1'}
          </p>
          <p className="text-xs text-suave">Cajero: {cajeroDe(cierre)}{hora && <> • Hora: {hora}</>}</p>
        </div>
        <BotonReimprimir imprimiendo={imprimiendo} onReimprimir={onReimprimir} />
        <button type="button" onClick={onVolver} className="inline-flex h-11 items-center rounded-lg border border-borde px-4 text-sm font-semibold">
          Volver
        </button>
      </div>
      <div className="grid grid-cols-3 gap-2">
        <div className="rounded-lg border border-borde bg-panel p-2">
          <p className="text-xs text-suave">Esperado (Sistema)</p>
          <p className="text-xl font-bold tabular-nums">${dinero(f.sistema)}</p>
        </div>
        <div className="rounded-lg border border-borde bg-panel p-2">
          <p className="text-xs text-suave">Físico (Declarado)</p>
          <p className="text-xl font-bold tabular-nums">${dinero(f.fisico)}</p>
        </div>
        <div className="rounded-lg border border-borde bg-panel p-2">
          <p className="text-xs text-suave">Diferencia</p>
          <p className={`text-xl font-bold tabular-nums ${f.diferencia >= 0 ? 'text-emerald-600' : 'text-red-600'}`}>
            {textoDiferencia(f.diferencia)}
          </p>
        </div>
      </div>
      <h4 className="font-semibold">Desglose por Métodos de Pago</h4>
      {grupos.length === 0
        ? <p className="text-suave">No hay métodos registrados</p>
        : grupos.map((g) => <Grupo key={g.nombre} g={g} tasa={f.tasa} />)}
      {obs && (
        <div>
          <h4 className="font-semibold">Observaciones</h4>
          <p className="text-sm italic">"{obs}"</p>
        </div>
      )}
    </section>
  );
}
