// One method's card: what the system expects against what was counted, and
// opened, the totals, the status line and the rows per receiving bank. The
// rows themselves are drawn by `children`.
import { useMemo } from 'react';
import { ChevronDown, CreditCard, DollarSign, GripHorizontal, Layers, Smartphone, Users, Wallet } from 'lucide-react';
import { cuentaPorLote, esMetodoEfectivo } from './metodosArqueo.js';
import { dinero, figurasTarjeta, fisicoEnDolares, resumenPorBanco, textoEstado, textoInsignia } from './figuras.js';

const ICONOS = { Smartphone, CreditCard, DollarSign, Wallet, GripHorizontal, Layers, Users };

const COLOR_ESTADO = { cuadrado: 'bg-emerald-600 text-white', faltan: 'bg-red-600 text-white', sobran: 'bg-sky-600 text-white' };

// Drawn once: a key typed in the card leaves its icons alone.
const FLECHA = <ChevronDown size={18} aria-hidden="true" className="" />;
const FLECHA_ABIERTA = <ChevronDown size={18} aria-hidden="true" className="rotate-180" />;

const conMonto = (f) => String(f?.monto ?? '').trim() !== '';

export default function TarjetaMetodo({ metodo, sistema, filas = [], tasa, abierta, onAlternar, children }) {
  const Icono = ICONOS[metodo.iconKey] ?? GripHorizontal;
  const icono = useMemo(() => <Icono size={20} aria-hidden="true" className={metodo.color} />, [Icono, metodo.color]);
  const fig = figurasTarjeta(sistema, fisicoEnDolares(filas, tasa));
  const aCiegas = esMetodoEfectivo(metodo.id) && !filas.some(conMonto);
  const bancos = resumenPorBanco(filas);
  const etiqueta = metodo.isAutoDetected ? 'Detectado' : metodo.isCustom ? 'Custom' : '';
  return (
    <section aria-label={metodo.id} className="rounded-xl border border-borde bg-panel">
      <button
        type="button"
        aria-expanded={abierta}
        onClick={onAlternar}
        className="flex min-h-14 w-full flex-wrap items-center gap-x-3 gap-y-1 px-3 py-2 text-left"
      >
        {icono}
        <span className="font-semibold">{metodo.id}</span>
        {etiqueta && <span className="rounded bg-fondo px-1.5 py-0.5 text-xs text-suave">{etiqueta}</span>}
        {cuentaPorLote(metodo) && <span className="rounded bg-fondo px-1.5 py-0.5 text-xs text-suave">Lote / Terminal</span>}
        <span className="text-xs text-suave">{filas.length} {filas.length === 1 ? 'transacción registrada' : 'transacciones registradas'}</span>
        <span className="ml-auto flex items-center gap-3 text-sm tabular-nums">
          <span>Sistema: ${dinero(fig.sistema)}</span>
          <span>Físico: ${dinero(fig.fisico)}</span>
          {fig.conInsignia && (
            <span data-estado={fig.estado} className={`rounded px-2 py-0.5 text-xs font-semibold ${COLOR_ESTADO[fig.estado]}`}>
              {textoInsignia(fig)}
            </span>
          )}
          {abierta ? FLECHA_ABIERTA : FLECHA}
        </span>
      </button>
      {abierta && (
        <div className="border-t border-borde px-3 py-3">
          <div className="grid grid-cols-2 gap-3">
            <div className="rounded-lg bg-fondo p-2">
              <p className="text-xs text-suave">Venta en Sistema</p>
              <p className="text-lg font-bold tabular-nums">{aCiegas ? '🔒 Conteo a Ciegas' : `$${dinero(fig.sistema)}`}</p>
            </div>
            <div className="rounded-lg bg-fondo p-2">
              <p className="text-xs text-suave">Total Físico Ingresado</p>
              <p className="text-lg font-bold tabular-nums">${dinero(fig.fisico)}</p>
            </div>
          </div>
          <p role="status" className="mt-2 text-sm font-semibold">
            {aCiegas ? 'Cuenta los billetes en caja para verificar cuadre' : textoEstado(fig)}
          </p>
          {children}
          {bancos.length > 0 && (
            <div className="mt-3">
              <h4 className="text-xs font-semibold uppercase text-suave">Resumen por Banco</h4>
              <ul className="mt-1 space-y-0.5 text-sm tabular-nums">
                {bancos.map((b) => (
                  <li key={b.banco} className="flex gap-3">
                    <span className="font-medium">{b.banco}</span>
                    <span className="text-suave">{b.txs} txs</span>
                    {b.bs > 0 && <span>{dinero(b.bs)} Bs</span>}
                    {b.usd > 0 && <span>${dinero(b.usd)}</span>}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
