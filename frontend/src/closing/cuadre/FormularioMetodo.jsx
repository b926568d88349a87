// "Nuevo Método Dinámico": a method the branch's lists do not have yet.
import { useState } from 'react';
import { esMetodoLote } from './metodosArqueo.js';

const CAMPO = 'h-11 rounded-lg border border-borde bg-fondo px-2 text-sm';
const vacio = { nombre: '', moneda: 'VES', modo: 'lote' };

export default function FormularioMetodo({ onConfirmar }) {
  const [f, setF] = useState(vacio);
  const nombre = f.nombre.trim();
  const confirmar = () => {
    if (!nombre) return;
    onConfirmar({
      id: nombre, iconKey: 'GripHorizontal', color: 'text-sky-400', defaultMoneda: f.moneda, modoArqueo: f.modo, isCustom: true,
    });
    setF(vacio);
  };
  return (
    <form
      aria-label="Nuevo Método Dinámico"
      className="rounded-xl border border-borde bg-panel p-3"
      onSubmit={(e) => { e.preventDefault(); confirmar(); }}
    >
      <h3 className="mb-2 font-semibold">Nuevo Método Dinámico</h3>
      <div className="grid grid-cols-3 gap-3">
        <label className="flex flex-col gap-1 text-xs text-suave">
          Nombre
          <input
            className={CAMPO}
            value={f.nombre}
            onChange={(e) => {
              const v = e.target.value;
              setF((p) => ({ ...p, nombre: v, modo: esMetodoLote(v) ? 'lote' : p.modo }));
            }}
          />
        </label>
        <label className="flex flex-col gap-1 text-xs text-suave">
          Moneda Predeterminada
          <select className={CAMPO} value={f.moneda} onChange={(e) => setF((p) => ({ ...p, moneda: e.target.value }))}>
            <option value="VES">Bolívares (VES)</option>
            <option value="USD">Dólares (USD)</option>
          </select>
        </label>
        <label className="flex flex-col gap-1 text-xs text-suave">
          Tipo de Arqueo
          <select className={CAMPO} value={f.modo} onChange={(e) => setF((p) => ({ ...p, modo: e.target.value }))}>
            <option value="lote">Por Lote (Terminal POS / Biopago)</option>
            <option value="individual">Detallado por Cliente</option>
          </select>
        </label>
      </div>
      <button
        type="submit"
        disabled={!nombre}
        className="mt-3 h-11 rounded-lg bg-indigo-600 px-4 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-40"
      >
        Confirmar Nuevo Método
      </button>
    </form>
  );
}
