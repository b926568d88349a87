// The new-station dialog: name with suggestions, output, paper and copies.
import { Minus, Plus, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import OpcionesSalida from './OpcionesSalida.jsx';
import { escribirSalidaNueva, sinPrefijo } from './reglas.js';

const GRUPOS = [
  ['Gastronomía', ['Cocina', 'Barra', 'Parrilla', 'Pizza', 'Cafetería', 'Postres', 'Horno']],
  ['Comercio / Ferretería', ['Almacén Principal', 'Almacén Insumos', 'Almacén Ferretería', 'Patio de Carga', 'Despacho', 'Bodega', 'Empaque']],
];

const chip = (activo) => `rounded-full border px-2 py-0.5 text-xs ${activo ? 'border-indigo-500 bg-indigo-600 text-white' : 'border-borde'}`;

export default function DialogoNuevaEstacion({ nueva, onCambiar, pantallas, instaladas, creando, onCrear, onCerrar }) {
  const nombre = useRef(null);
  useEffect(() => { nombre.current?.focus(); }, []);
  const poner = (campo, valor) => onCambiar({ ...nueva, [campo]: valor });
  // On the page's body, a layer above the administration window that hosts
  // the tab.
  return createPortal(
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-labelledby="nueva-estacion-titulo" className="dialogo-entrada w-full max-w-lg space-y-3 rounded-xl border border-borde bg-panel p-5 text-texto shadow-2xl">
        <div className="flex items-start justify-between">
          <div>
            <h3 id="nueva-estacion-titulo" className="text-lg font-bold">Nueva Estación de Impresión</h3>
            <p className="text-xs text-suave">Define el nombre y la impresora de tu área de despacho o preparación</p>
          </div>
          <button type="button" aria-label="Cerrar" onClick={onCerrar}><X size={18} /></button>
        </div>
        <label className="block text-sm font-semibold">Nombre de la Estación / Área *
          <input ref={nombre} value={nueva.nombre} placeholder="Ej: Parrilla, Pizza, Almacén Insumos, Almacén Ferretería, Barra..."
            onChange={(ev) => poner('nombre', ev.target.value)} onKeyDown={(ev) => { if (ev.key === 'Enter') { ev.preventDefault(); onCrear(); } }}
            className="mt-1 w-full rounded border border-borde bg-transparent px-2 py-1 font-normal" />
        </label>
        <div className="space-y-1 text-xs">
          <p>Sugerencias por tipo de negocio:</p>
          {GRUPOS.map(([grupo, nombres]) => (
            <div key={grupo} className="flex flex-wrap items-center gap-1">
              <span className="font-semibold">{grupo}</span>
              {nombres.map((n) => (
                <button key={n} type="button" className={chip(n.toLowerCase() === nueva.nombre.trim().toLowerCase())} onClick={() => poner('nombre', n)}>{n}</button>
              ))}
            </div>
          ))}
        </div>
        <div className="space-y-1">
          <label htmlFor="nueva-salida" className="text-sm font-semibold">Salida asignada (Impresora de Windows o Pantalla KDS)</label>
          <select id="nueva-salida" value={nueva.salida} onChange={(ev) => poner('salida', ev.target.value)} className="w-full rounded border border-borde bg-transparent px-2 py-1">
            <OpcionesSalida pantallas={pantallas} instaladas={instaladas} vacia="(Sin asignar / Escribir abajo)" grupoImpresoras="🖨️ Impresoras Físicas de Windows" />
          </select>
          <input aria-label="Nombre de la salida" value={sinPrefijo(nueva.salida)} placeholder="O escribe el nombre del KDS / Impresora (Ej: Barra Principal)"
            onChange={(ev) => poner('salida', escribirSalidaNueva(nueva.salida, ev.target.value, instaladas))}
            className="w-full rounded border border-borde bg-transparent px-2 py-1" />
        </div>
        <div className="flex flex-wrap gap-4 text-sm">
          <div>
            <p className="font-semibold">Ancho de papel</p>
            <div className="flex gap-1">
              <button type="button" aria-pressed={nueva.papel === '80mm'} className={chip(nueva.papel === '80mm')} onClick={() => poner('papel', '80mm')}>80 mm (Estándar Térmico)</button>
              <button type="button" aria-pressed={nueva.papel === '58mm'} className={chip(nueva.papel === '58mm')} onClick={() => poner('papel', '58mm')}>58 mm (Compacto)</button>
            </div>
          </div>
          <div>
            <p id="nueva-copias" className="font-semibold">Número de copias</p>
            <div className="flex items-center gap-1" role="group" aria-labelledby="nueva-copias">
              <button type="button" aria-label="Menos copias" onClick={() => poner('copias', Math.max(1, nueva.copias - 1))} className="rounded border border-borde p-1"><Minus size={12} /></button>
              <span aria-label="Copias" className="w-8 text-center">{nueva.copias}</span>
              <button type="button" aria-label="Más copias" onClick={() => poner('copias', nueva.copias + 1)} className="rounded border border-borde p-1"><Plus size={12} /></button>
            </div>
          </div>
        </div>
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onCerrar} className="rounded border border-borde px-3 py-1">Cancelar</button>
          <button type="button" disabled={!nueva.nombre.trim() || creando} onClick={onCrear} className="rounded bg-indigo-600 px-3 py-1 text-white disabled:opacity-50">Crear Estación</button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
