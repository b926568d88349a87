// "Promo Cócteles 2x1": two cocktails chosen from the bar, charged at the
// dearer one, handed to the counter as one promotion line.
import { useId, useState } from 'react';
import { Minus, Plus, Search, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { textoBs } from '../../core/texto/bolivares.js';
import { dos } from '../venta/formato.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { coctelesOfrecidos, lineaPromo, precioPromo, UNIDADES_PROMO, unidadesElegidas } from './cocteles.js';

// `elegidos`: [[producto, unidades]] in the order first chosen.
export function sumarUnidad(elegidos, producto) {
  if (unidadesElegidas(elegidos) >= UNIDADES_PROMO) return elegidos;
  const i = elegidos.findIndex(([p]) => p.producto_id === producto.producto_id);
  if (i < 0) return [...elegidos, [producto, 1]];
  return elegidos.map((e, j) => (j === i ? [e[0], e[1] + 1] : e));
}

export function restarUnidad(elegidos, producto) {
  return elegidos
    .map(([p, n]) => [p, p.producto_id === producto.producto_id ? n - 1 : n])
    .filter(([, n]) => n > 0);
}

function Contenido({ catalogo, tasa, onCerrar, onConfirmar }) {
  const titulo = useId();
  const [busqueda, setBusqueda] = useState('');
  const [elegidos, setElegidos] = useState([]);
  useEscapeCierra(true, onCerrar);

  const ofrecidos = coctelesOfrecidos(catalogo, busqueda);
  const total = unidadesElegidas(elegidos);
  const completos = total === UNIDADES_PROMO;
  const { pagar, ahorro } = precioPromo(elegidos);
  const conBs = Number(tasa) > 0;
  const enBs = (usd) => `Bs ${textoBs(usd, tasa)}`;
  const unidadesDe = (p) => elegidos.find(([x]) => x.producto_id === p.producto_id)?.[1] ?? 0;
  const ranuras = elegidos.flatMap(([p, n]) => Array(n).fill(p.nombre));

  const confirmar = () => {
    if (!completos) return;
    onConfirmar(lineaPromo(elegidos, catalogo));
    onCerrar();
  };

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative flex max-h-full w-full max-w-2xl flex-col gap-3 rounded-2xl border border-borde bg-panel p-5 shadow-2xl">
        <button type="button" aria-label="Cerrar" title="Cerrar" onClick={onCerrar} className="absolute top-3 right-3 min-h-11 min-w-11 rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <header>
          <h2 id={titulo} className="flex items-center gap-2 text-lg font-black">
            Promo Cócteles 2x1
            <span className="rounded-full bg-pink-500/15 px-2 py-0.5 text-[11px] font-bold text-pink-500"> PAGA 1 LLEVA 2</span>
          </h2>
          <p className="text-xs text-suave">Escoge 2 cócteles de la barra. Se cobrará únicamente el de mayor precio.</p>
        </header>

        <section aria-label="Selección" className="rounded-xl border border-borde bg-elevado p-3">
          <div className="flex flex-wrap items-center gap-2 text-sm">
            <span className="font-semibold">Cócteles seleccionados:</span>
            {Array.from({ length: UNIDADES_PROMO }, (_, i) => (
              <span key={i} data-testid="ranura-promo" className={`rounded-lg px-2 py-0.5 text-xs font-semibold ${ranuras[i] ? 'bg-pink-500 text-white' : 'border border-dashed border-borde text-suave'}`}>
                {ranuras[i] ?? `${i + 1}`}
              </span>
            ))}
          </div>
          {completos ? (
            <div className="mt-2 text-sm">
              <p className="font-bold">Total a pagar: ${dos(pagar)}{conBs && <span className="ml-1 font-normal text-suave">{enBs(pagar)}</span>}</p>
              {ahorro > 0 && (
                <p className="font-semibold text-green-500">¡Ahorras ${dos(ahorro)}!{conBs && <span className="ml-1 font-normal">({enBs(ahorro)})</span>}</p>
              )}
            </div>
          ) : (
            <p className="mt-2 text-xs text-suave"> Selecciona {UNIDADES_PROMO - total} más para activar el 2x1</p>
          )}
        </section>

        <div className="relative">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-suave" />
          <input type="text" autoComplete="off" placeholder="Buscar cóctel (Mojito, Piña Colada, Margarita...)..." value={busqueda}
            onChange={(e) => setBusqueda(e.target.value)}
            className="min-h-11 w-full rounded-xl border border-borde bg-pozo py-2 pr-3 pl-9 text-sm outline-none focus:border-pink-500" />
        </div>

        <ul aria-label="Cócteles" className="grid min-h-0 flex-1 grid-cols-2 gap-2 overflow-y-auto">
          {ofrecidos.map((p) => {
            const n = unidadesDe(p);
            const bloqueado = completos && n === 0;
            const precio = Number(p.precio_venta) || 0;
            return (
              <li key={p.producto_id} className={`flex items-center gap-2 rounded-xl border p-2.5 ${n > 0 ? 'border-pink-500 bg-pink-500/10' : 'border-borde'} ${bloqueado ? 'pointer-events-none opacity-40' : ''}`}>
                <button type="button" disabled={bloqueado} onClick={() => setElegidos((e) => sumarUnidad(e, p))} className="min-h-11 min-w-0 flex-1 text-left">
                  <span className="block truncate text-sm font-bold">{p.nombre}</span>
                  <span className="text-[11px] text-suave">Precio ind: ${dos(precio)}{conBs && <> / {enBs(precio)}</>}</span>
                </button>
                {n > 0 && (
                  <>
                    <button type="button" aria-label={`Quitar ${p.nombre}`} onClick={() => setElegidos((e) => restarUnidad(e, p))} className="min-h-11 min-w-11 rounded-lg border border-borde p-1"><Minus size={14} /></button>
                    <span className="min-w-5 text-center text-sm font-bold" data-testid="unidades-coctel">{n}</span>
                  </>
                )}
                <button type="button" aria-label={`Sumar ${p.nombre}`} disabled={completos} onClick={() => setElegidos((e) => sumarUnidad(e, p))} className="min-h-11 min-w-11 rounded-lg bg-pink-500 p-1 text-white disabled:opacity-40"><Plus size={14} /></button>
              </li>
            );
          })}
        </ul>

        <footer className="flex gap-2">
          <button type="button" onClick={onCerrar} className="min-h-11 flex-1 rounded-xl border border-borde bg-elevado py-2 text-sm font-semibold">Cancelar</button>
          <button type="button" disabled={!completos} onClick={confirmar} className="min-h-11 flex-[2] rounded-xl bg-pink-600 py-2 text-sm font-bold text-white disabled:opacity-50">
            {completos ? `Confirmar Promo 2x1 ($${dos(pagar)}${conBs ? ` / ${enBs(pagar)}` : ''})` : `Selecciona 2 Cócteles (${total}/2)`}
          </button>
        </footer>
      </div>
    </div>
  );
}

// Opening mounts it afresh, so the choice and the search start empty.
export default function DialogoPromo2x1({ abierto, catalogo, tasa, onCerrar, onConfirmar }) {
  if (!abierto) return null;
  return <Contenido catalogo={catalogo} tasa={tasa} onCerrar={onCerrar} onConfirmar={onConfirmar} />;
}
