// One station's card: name, principal, state, output, paper details, test
// and save, its categories and their own-ticket marks.
import { Minus, Plus, Star, Trash2 } from 'lucide-react';
import { memo, useMemo } from 'react';
import Interruptor from '../../core/campos/Interruptor.jsx';
import OpcionesSalida from './OpcionesSalida.jsx';
import {
  aModoImpresora, aModoPantalla, elegirSalida, esPantalla, escribirSalida, saleAPantalla, sinPrefijo, textoCategorias,
} from './reglas.js';

export const SUGERENCIAS_TARJETA = ['Cocina', 'Barra', 'Parrilla', 'Pizza', 'Cafetería', 'Almacén Insumos', 'Almacén Ferretería', 'Despacho'];

// A finger's size: the chips are pressed on the till's touch screen.
const chip = (activo) => `inline-flex min-h-11 min-w-11 items-center justify-center rounded-full border px-3 text-xs ${activo ? 'border-indigo-500 bg-indigo-600 text-white' : 'border-borde'}`;

// A card off screen is laid out and painted only when scrolled to.
const TarjetaEstacion = memo(function TarjetaEstacion({
  estacion: e, estaciones, categorias, pantallas, instaladas, guardando, probando,
  onCambiar, onGuardar, onEliminar, onProbar, onCategoria, onSeparaComanda,
}) {
  const pantalla = esPantalla(e);
  const propias = categorias.filter((c) => c.estacion_id === e.id);
  const cambiarYGuardar = (nuevo) => { onCambiar(nuevo); onGuardar(nuevo); };
  const alEnter = (ev) => { if (ev.key === 'Enter') { ev.preventDefault(); onGuardar(e, { enter: true }); } };
  const campoNombre = `nombre-${e.id}`;
  const campoSalida = `salida-${e.id}`;
  const campoTexto = `texto-${e.id}`;

  return (
    <article aria-label={`Estación ${e.nombre}`} className={`space-y-3 rounded-xl border p-4 [contain-intrinsic-size:auto_720px] [content-visibility:auto] ${e.es_principal ? 'border-indigo-500 ring-1 ring-indigo-500' : 'border-borde'}`}>
      <div className="flex flex-wrap items-end gap-3">
        <div className="min-w-48 flex-1">
          <label htmlFor={campoNombre} className="text-xs font-semibold">Nombre de la Estación / Área:</label>
          <input
            id={campoNombre}
            value={e.nombre}
            placeholder="Ej: Cocina, Barra, Parrilla, Pizza, Almacén..."
            onChange={(ev) => onCambiar({ ...e, nombre: ev.target.value })}
            onBlur={() => { if (e.nombre.trim()) onGuardar(e); }}
            onKeyDown={alEnter}
            className="w-full rounded border border-borde bg-transparent px-2 py-1"
          />
        </div>
        {e.es_principal ? (
          <span className="inline-flex items-center gap-1 rounded-full bg-amber-500/20 px-2 py-1 text-xs font-bold"><Star size={12} /> Estación Principal</span>
        ) : (
          <button type="button" title="Establecer como estación principal (recibirá productos sin estación específica)" onClick={() => onGuardar({ ...e, es_principal: true })} className="rounded border border-borde px-2 py-1 text-xs">
            Hacer Principal
          </button>
        )}
        <Interruptor tamano="compacto" activo={e.activa} etiqueta={e.activa ? 'Activa' : 'Pausada'} onCambio={(a) => cambiarYGuardar({ ...e, activa: a })} />
        {!e.es_principal && (
          <button type="button" title="Eliminar estación" aria-label="Eliminar estación" onClick={() => onEliminar(e)} className="rounded p-1 text-red-500"><Trash2 size={16} /></button>
        )}
      </div>

      <div className="flex flex-wrap items-center gap-1 text-xs">
        <span>Sugerencias:</span>
        {SUGERENCIAS_TARJETA.map((s) => (
          <button key={s} type="button" className={chip(s.toLowerCase() === e.nombre.trim().toLowerCase())} onClick={() => cambiarYGuardar({ ...e, nombre: s })}>{s}</button>
        ))}
      </div>
      <p className="text-xs text-suave">
        {e.es_principal ? '⭐ Estación principal: recibe por defecto todos los productos que no tengan otra estación asignada.' : 'Imprime exclusivamente las categorías y productos asignados a esta estación.'}
      </p>

      <div className="grid gap-4 md:grid-cols-2">
        <div className="space-y-2">
          <p className="text-sm font-semibold">Salida: Impresora Física o Pantalla KDS</p>
          <div className="flex gap-2">
            <button type="button" aria-pressed={!pantalla} className={chip(!pantalla)} onClick={() => cambiarYGuardar(aModoImpresora(e, instaladas))}>Usar Impresora</button>
            <button type="button" aria-pressed={pantalla} className={chip(pantalla)} onClick={() => cambiarYGuardar(aModoPantalla(e, pantallas, instaladas))}>Usar Pantalla KDS</button>
          </div>
          <label htmlFor={campoSalida} className="sr-only">Salida de {e.nombre}</label>
          <select id={campoSalida} value={e.impresora} onChange={(ev) => cambiarYGuardar(elegirSalida(e, ev.target.value))} className="w-full rounded border border-borde bg-transparent px-2 py-1">
            <OpcionesSalida actual={e.impresora} pantallas={pantallas} instaladas={instaladas} vacia="(Sin asignar / Seleccionar de la lista)" grupoImpresoras="🖨️ Impresoras Físicas (Windows / Red / USB)" />
          </select>
          <label htmlFor={campoTexto} className="text-xs font-semibold">{pantalla ? 'Nombre personalizado del Monitor KDS:' : 'Nombre o ruta de la Impresora (editable):'}</label>
          <input
            id={campoTexto}
            value={pantalla ? sinPrefijo(e.impresora) : e.impresora}
            placeholder={pantalla ? 'Escribe el nombre del KDS (Ej: Barra Principal, Teléfono Barra...)' : 'Escribe el nombre o ruta de red (Ej: \\\\Caja\\pos-80)'}
            onChange={(ev) => onCambiar(escribirSalida(e, ev.target.value))}
            onBlur={() => onGuardar(e)}
            onKeyDown={alEnter}
            className="w-full rounded border border-borde bg-transparent px-2 py-1"
          />
          {pantalla ? (
            <div className="rounded bg-indigo-500/10 p-2 text-xs">
              <p className="font-semibold">Salida Digital KDS en Tiempo Real</p>
              <p>Las comandas de las categorías marcadas a la derecha llegan directo al teléfono o monitor sin usar papel térmico, e incluyen el resto del pedido en letra pequeña como referencia.</p>
            </div>
          ) : (
            <DetallesPapel e={e} onCambiar={onCambiar} />
          )}
          <div className="flex gap-2">
            <button type="button" disabled={probando || !e.impresora} onClick={() => onProbar(e)} className="rounded border border-borde px-3 py-1 text-sm disabled:opacity-50">
              {probando ? 'Enviando prueba...' : saleAPantalla(e) ? 'Probar Pantalla' : 'Página de prueba'}
            </button>
            <button type="button" disabled={guardando} onClick={() => onGuardar(e)} className="rounded bg-indigo-600 px-3 py-1 text-sm text-white disabled:opacity-50">
              {guardando ? 'Guardando...' : 'Guardar'}
            </button>
          </div>
        </div>

        <PanelCategorias e={e} estaciones={estaciones} categorias={categorias} propias={propias} onCategoria={onCategoria} onSeparaComanda={onSeparaComanda} />
      </div>
    </article>
  );
});

export default TarjetaEstacion;

// Paper, mode, copies and size change the card only, until "Guardar".
function DetallesPapel({ e, onCambiar }) {
  const tamano = e.tamano_fuente > 0 ? e.tamano_fuente : 100;
  const copias = e.copias > 0 ? e.copias : 1;
  return (
    <div className="grid grid-cols-2 gap-2 text-xs">
      <label className="flex flex-col">Ancho papel
        <select value={e.papel === '58mm' ? '58mm' : '80mm'} onChange={(ev) => onCambiar({ ...e, papel: ev.target.value })} className="rounded border border-borde bg-transparent px-1 py-1">
          <option value="80mm">80 mm</option>
          <option value="58mm">58 mm</option>
        </select>
      </label>
      <label className="flex flex-col">Modo impresión
        <select value={e.tipo_impresora === 'escpos' ? 'escpos' : 'windows'} onChange={(ev) => onCambiar({ ...e, tipo_impresora: ev.target.value })} className="rounded border border-borde bg-transparent px-1 py-1">
          <option value="windows">Windows GDI (Recomendado)</option>
          <option value="escpos">ESC/POS Raw</option>
        </select>
      </label>
      <div className="flex flex-col">
        <span id={`copias-${e.id}`}>Copias comanda</span>
        <div className="flex items-center gap-1" role="group" aria-labelledby={`copias-${e.id}`}>
          <button type="button" aria-label="Menos copias" onClick={() => onCambiar({ ...e, copias: Math.max(1, copias - 1) })} className="flex size-11 items-center justify-center rounded border border-borde"><Minus size={12} /></button>
          <input readOnly aria-label="Copias comanda" value={copias} className="w-10 bg-transparent text-center" />
          <button type="button" aria-label="Más copias" onClick={() => onCambiar({ ...e, copias: copias + 1 })} className="flex size-11 items-center justify-center rounded border border-borde"><Plus size={12} /></button>
        </div>
      </div>
      <label className="flex flex-col">Tamaño de letra en comanda <span>{tamano}%</span>
        <input type="range" min={50} max={150} value={tamano} onChange={(ev) => onCambiar({ ...e, tamano_fuente: Number(ev.target.value) })} />
      </label>
    </div>
  );
}

// The chips are plain buttons with their classes worked out once: a card
// holds one per category.
const CLASE_AQUI = `${chip(true)} inline-flex items-center gap-1`;
const CLASE_OTRA = `${chip(false)} opacity-60 inline-flex items-center gap-1`;
const CLASE_LIBRE = `${chip(false)} inline-flex items-center gap-1`;
const MARCA = (
  <svg aria-hidden="true" width="10" height="10" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round"><path d="M20 6 9 17l-5-5" /></svg>
);

function PanelCategorias({ e, estaciones, categorias, propias, onCategoria, onSeparaComanda }) {
  const nombres = useMemo(() => new Map(estaciones.map((s) => [s.id, s.nombre])), [estaciones]);
  return (
    <div className="space-y-2">
      <p className="flex items-center gap-2 text-sm font-semibold">
        Categorías asociadas a esta estación
        <span className="rounded-full bg-indigo-600 px-2 text-xs text-white">{textoCategorias(propias.length)}</span>
      </p>
      <p className="text-xs text-suave">Haz clic en una categoría para asignarla o quitarla de esta estación. Los productos de las categorías seleccionadas se imprimirán aquí.</p>
      {categorias.length === 0 ? (
        <p className="text-xs">No se encontraron categorías en el catálogo local.</p>
      ) : (
        <div className="flex max-h-48 flex-wrap gap-1 overflow-y-auto">
          {categorias.map((c) => {
            const aqui = c.estacion_id === e.id;
            const otra = !aqui && c.estacion_id && nombres.get(c.estacion_id);
            return (
              <button key={c.id} type="button" aria-pressed={aqui} onClick={() => onCategoria(e, c)}
                title={otra ? `Actualmente en: ${otra}. Clic para mover aquí.` : undefined}
                className={aqui ? CLASE_AQUI : otra ? CLASE_OTRA : CLASE_LIBRE}>
                {aqui && MARCA}{c.nombre}
                {aqui && c.separa_comanda && <span className="rounded bg-white/30 px-1">Propia</span>}
                {otra && <span className="rounded bg-zinc-500/30 px-1">{otra}</span>}
              </button>
            );
          })}
        </div>
      )}
      {propias.length > 0 && (
        <div className="space-y-1 rounded border border-borde p-2 text-xs">
          <p className="font-semibold">Separación de comandas si comparten impresora</p>
          <p className="text-suave">Comanda propia vs Acompañante</p>
          {propias.map((c) => (
            <div key={c.id} className="flex items-center justify-between gap-2">
              <span>{c.nombre} <span className="rounded bg-zinc-500/20 px-1">{c.separa_comanda ? 'Comanda propia' : 'Acompañante'}</span></span>
              <button type="button" onClick={() => onSeparaComanda(c)} className="rounded border border-borde px-2">{c.separa_comanda ? 'Acompaña' : 'Comanda Propia'}</button>
            </div>
          ))}
          <p>💡 <b>Regla de despacho:</b> Si un pedido combina 2 o más categorías marcadas como <i>Comanda Propia</i> (ej: Pizza y Hamburguesa), la impresora emitirá un ticket separado para cada una. Las categorías como <i>Acompañante</i> (ej: Postres) saldrán en la comanda principal sin duplicar papel.</p>
        </div>
      )}
    </div>
  );
}
