// One closing of the history list.
import { Cloud, Eye, HardDrive } from 'lucide-react';
import { dinero } from '../cuadre/figuras.js';
import { cajeroDe, cifrasCierre, cuadrado, textoDiferencia, tituloCierre } from './historialCierres.js';
import BotonReimprimir from './BotonReimprimir.jsx';

function Diferencia({ valor }) {
  if (cuadrado(valor)) return <span className="text-emerald-600">✓ Cuadrado</span>;
  const color = valor < -0.01 ? 'text-red-600' : 'text-sky-600';
  return <span className={color}>{textoDiferencia(valor)}</span>;
}

function Cifra({ titulo, children }) {
  return (
    <div>
      <p className="text-xs text-suave">{titulo}</p>
      <p className="font-bold tabular-nums">{children}</p>
    </div>
  );
}

export default function TarjetaCierre({ cierre, imprimiendo, onVer, onReimprimir }) {
  const f = cifrasCierre(cierre);
  const titulo = tituloCierre(cierre);
  const hora = String(cierre?.hora_cierre ?? '').trim();
  const obs = String(cierre?.observaciones ?? '').trim();
  return (
    <li aria-label={titulo} className="rounded-xl border border-borde bg-panel p-3">
      <div className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <p className="flex flex-wrap items-center gap-2 font-bold">
            {titulo}
            {cierre?.sincronizado ? (
              <span className="inline-flex items-center gap-1 rounded bg-emerald-600/15 px-1.5 py-0.5 text-xs font-semibold text-emerald-700">
                <Cloud size={12} aria-hidden="true" /> Sincronizado en Nube
              </span>
            ) : (
              <span className="inline-flex items-center gap-1 rounded bg-amber-500/15 px-1.5 py-0.5 text-xs font-semibold text-amber-700">
                <HardDrive size={12} aria-hidden="true" /> Guardado Local (Offline)
              </span>
            )}
          </p>
          <p className="text-xs text-suave">
            Fecha: {String(cierre?.fecha_cierre ?? '').trim() || 'N/A'}
            {hora && <> • Hora: {hora}</>}
            {' '}• Cajero: {cajeroDe(cierre)}
          </p>
        </div>
        <button type="button" onClick={onVer}
          className="inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold">
          <Eye size={16} aria-hidden="true" /> Ver Detalle
        </button>
        <BotonReimprimir imprimiendo={imprimiendo} onReimprimir={onReimprimir} />
      </div>
      <div className="mt-3 grid grid-cols-4 gap-2 text-sm">
        <Cifra titulo="Total Físico Contado">${dinero(f.fisico)}</Cifra>
        <Cifra titulo="Total en Sistema">${dinero(f.sistema)}</Cifra>
        <Cifra titulo="Diferencia de Caja"><Diferencia valor={f.diferencia} /></Cifra>
        <Cifra titulo="Tasa de Cambio">{dinero(f.tasa)} Bs/$</Cifra>
      </div>
      <p className="mt-2 flex flex-wrap gap-x-4 text-xs tabular-nums text-suave">
        <span>Efectivo USD: ${dinero(f.efectivoUsd)}</span>
        <span>Efectivo Bs: Bs {dinero(f.efectivoBs)}</span>
        <span>Bancos USD: ${dinero(f.bancosUsd)}</span>
        <span>Bancos Bs: Bs {dinero(f.bancosBs)}</span>
      </p>
      {obs && <p className="mt-1 text-sm italic">"{obs}"</p>}
    </li>
  );
}
