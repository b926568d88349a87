// "Aplicar Descuento": the whole order or one line, by percentage or fixed
// amount, with a live preview. The approval was asked before it opened.
import { useId, useState } from 'react';
import { X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import CampoNumerico from '../../core/campos/CampoNumerico.jsx';
import { brutoLinea, calcularTotales, claveLinea, DESCUENTO_NULO, montoDescuento } from './totales.js';
import { dos } from '../venta/formato.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';

const RAPIDOS = { porcentaje: [5, 10, 15, 20, 25, 50], monto: [0.5, 1, 2, 5, 10, 20] };

const textoValor = (v) => (Number(v) > 0 ? String(v) : '');

function descripcionLinea(l) {
  const ronda = Number(l.ronda) > 0 ? ` [Ronda #${l.ronda}]` : '';
  const valor = Number(l.descuento_valor) > 0
    ? ` [-${l.descuento_tipo === 'monto' ? `$${l.descuento_valor}` : `${l.descuento_valor}%`}]`
    : '';
  return `${l.nombre}${ronda} (${l.cantidad}x $${dos(l.precio_unitario)} = $${dos(brutoLinea(l))})${valor}`;
}

// The dialog's starting values from the request that opened it.
export function inicioDialogo(estado) {
  const { carrito, descuentoGeneral = DESCUENTO_NULO, peticionDescuento: p = {} } = estado;
  if (p.ambito === 'unitario') {
    const linea = carrito.find((l) => claveLinea(l) === p.clave) ?? carrito.at(-1);
    return { ambito: 'unitario', clave: linea ? claveLinea(linea) : '', tipo: linea?.descuento_tipo || 'porcentaje', texto: textoValor(linea?.descuento_valor) };
  }
  return { ambito: 'general', clave: carrito[0] ? claveLinea(carrito[0]) : '', tipo: descuentoGeneral.tipo || 'porcentaje', texto: textoValor(descuentoGeneral.valor) };
}

function Contenido({ venta, onCerrar }) {
  const titulo = useId();
  const { estado, acciones } = venta;
  const [d, setD] = useState(() => inicioDialogo(estado));
  const linea = estado.carrito.find((l) => claveLinea(l) === d.clave) ?? estado.carrito[0];
  const base = d.ambito === 'unitario' ? (linea ? brutoLinea(linea) : 0) : calcularTotales(estado.carrito, DESCUENTO_NULO).base;
  const valor = Number(d.texto) || 0;
  const descuento = montoDescuento(d.tipo, valor, base);

  const deLinea = (l) => ({ clave: l ? claveLinea(l) : '', tipo: l?.descuento_tipo || 'porcentaje', texto: textoValor(l?.descuento_valor) });
  const aGeneral = () => setD({ ...d, ambito: 'general', tipo: estado.descuentoGeneral.tipo || 'porcentaje', texto: textoValor(estado.descuentoGeneral.valor) });
  const aLinea = () => setD({ ...d, ambito: 'unitario', ...deLinea(linea) });
  const aplicar = () => {
    if (d.ambito === 'general' || linea) acciones.aplicarDescuento({ ambito: d.ambito, clave: linea ? claveLinea(linea) : '', tipo: d.tipo, texto: d.texto });
    onCerrar();
  };
  const quitar = () => {
    acciones.quitarDescuento({ ambito: d.ambito, clave: linea ? claveLinea(linea) : '' });
    onCerrar();
  };

  useEscapeCierra(true, onCerrar);

  const opcion = (activa) => `min-h-11 min-w-11 flex-1 rounded-lg px-3 py-2 text-sm font-semibold ${activa ? 'bg-indigo-600 text-white' : 'border border-borde bg-elevado text-suave'}`;
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative w-full max-w-md space-y-4 rounded-2xl border border-borde bg-panel p-6 shadow-2xl">
        <button type="button" aria-label="Cerrar" onClick={onCerrar} className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <h2 id={titulo} className="text-lg font-bold">Aplicar Descuento</h2>

        <fieldset>
          <legend className="mb-1 text-xs font-semibold text-suave">Ámbito de Aplicación</legend>
          <div className="flex gap-2">
            <button type="button" aria-pressed={d.ambito === 'general'} onClick={aGeneral} className={opcion(d.ambito === 'general')}>🌐 Toda la Orden</button>
            <button type="button" aria-pressed={d.ambito === 'unitario'} onClick={aLinea} className={opcion(d.ambito === 'unitario')}>Por Producto</button>
          </div>
        </fieldset>

        {d.ambito === 'unitario' && (
          <label className="block text-xs font-semibold text-suave">Producto a Descontar
            <select value={linea ? claveLinea(linea) : ''} onChange={(e) => setD({ ...d, ...deLinea(estado.carrito.find((l) => claveLinea(l) === e.target.value)) })}
              className="mt-1 w-full rounded-lg border border-borde bg-pozo px-2 py-2 text-sm text-texto">
              {estado.carrito.map((l) => <option key={claveLinea(l)} value={claveLinea(l)}>{descripcionLinea(l)}</option>)}
            </select>
          </label>
        )}

        <fieldset>
          <legend className="mb-1 text-xs font-semibold text-suave">Tipo de Descuento</legend>
          <div className="flex gap-2">
            <button type="button" aria-pressed={d.tipo === 'porcentaje'} onClick={() => setD({ ...d, tipo: 'porcentaje' })} className={opcion(d.tipo === 'porcentaje')}>Porcentaje (%)</button>
            <button type="button" aria-pressed={d.tipo === 'monto'} onClick={() => setD({ ...d, tipo: 'monto' })} className={opcion(d.tipo === 'monto')}>Monto Fijo ($ USD)</button>
          </div>
        </fieldset>

        <label className="block text-xs font-semibold text-suave">
          {d.tipo === 'monto' ? 'Monto en Dólares a descontar ($ USD)' : 'Porcentaje a descontar (%)'}
          <CampoNumerico
            key={`${d.ambito}-${d.clave}-${d.tipo}`}
            autoFocus
            placeholder="0"
            value={d.texto}
            min={0}
            max={d.tipo === 'monto' ? base : 100}
            onValueChange={(texto) => setD((x) => ({ ...x, texto }))}
            onKeyDown={(e) => {
              if (e.key === 'Enter') { e.preventDefault(); aplicar(); }
            }}
            className="mt-1 w-full rounded-lg border border-borde bg-pozo px-3 py-2 text-lg font-bold text-texto outline-none focus:border-indigo-500"
          />
        </label>

        <div className="flex flex-wrap items-center gap-1.5 text-xs">
          <span className="font-semibold text-suave">Rápidos:</span>
          {RAPIDOS[d.tipo].map((v) => (
            <button key={v} type="button" onClick={() => setD({ ...d, texto: String(v) })} className="min-h-11 min-w-11 rounded-lg border border-borde bg-elevado px-2 py-1 font-semibold">
              {d.tipo === 'monto' ? `$${v}` : `${v}%`}
            </button>
          ))}
        </div>

        <dl className="space-y-1 rounded-xl bg-pozo p-3 text-sm">
          <div className="flex justify-between"><dt>Base sujeta a descuento:</dt><dd data-testid="base-descuento">${dos(base)} USD</dd></div>
          <div className="flex justify-between text-red-500"><dt>Descuento aplicado:</dt><dd data-testid="descuento-aplicado">${dos(descuento)} USD</dd></div>
          <div className="flex justify-between font-bold"><dt>Total final resultante:</dt><dd data-testid="total-resultante">${dos(Math.max(0, base - descuento))} USD</dd></div>
        </dl>

        <div className="flex gap-2">
          <button type="button" onClick={quitar} className="min-h-11 min-w-11 flex-1 rounded-xl border border-borde bg-elevado py-2.5 text-sm font-semibold">Quitar Descuento</button>
          <button type="button" onClick={aplicar} className="min-h-11 min-w-11 flex-1 rounded-xl bg-indigo-600 py-2.5 text-sm font-bold text-white">Aplicar Descuento</button>
        </div>
      </div>
    </div>
  );
}

export default function DialogoDescuento({ abierto, onCerrar, venta }) {
  if (!abierto || !venta) return null;
  return <Contenido venta={venta} onCerrar={onCerrar} />;
}
