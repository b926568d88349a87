// The ticket format editor, for receipts ("recibo") or kitchen orders
// ("cocina"), beside its live preview. It edits the screen's own state.
import { useId, useState } from 'react';
import { AlignCenter, AlignLeft, AlignRight, ArrowLeft, Minus, Plus, Printer, RotateCcw } from 'lucide-react';
import CampoNumerico from '../core/campos/CampoNumerico.jsx';
import BotonPestana from './BotonPestana.jsx';
import Interruptor from '../core/campos/Interruptor.jsx';
import VistaPrevia from './VistaPrevia.jsx';
import { claseLista } from './FilaImpresora.jsx';
import {
  FUENTE_PREDETERMINADA, MONEDAS, PAPELES, TAMANO_MAX, TAMANO_MIN, TIPOS_IMPRESORA, opcionesFuente,
} from './estadoImpresoras.js';

const SUBPESTANAS = [
  { id: 'general', nombre: 'General' },
  { id: 'cajon', nombre: 'Cajón de dinero', texto: 'Configuración de cajón de dinero disponible próximamente.' },
  { id: 'avanzado', nombre: 'Avanzado', texto: 'Configuración avanzada disponible próximamente.' },
];
const MARGENES = [['izquierda', 'Izquierda'], ['arriba', 'Arriba'], ['abajo', 'Abajo'], ['derecha', 'Derecha']];
const claseBoton = 'btn-tactile flex h-11 w-11 shrink-0 items-center justify-center rounded-lg border border-borde bg-elevado hover:bg-pozo disabled:opacity-40';

function Campo({ etiqueta, children }) {
  const id = useId();
  return (
    <div className="space-y-1.5">
      <label htmlFor={id} className="block text-sm font-semibold">{etiqueta}</label>
      {children(id)}
    </div>
  );
}

// A read-only count between "-" (never below 1) and "+".
function Copias({ etiqueta, valor, onCambio }) {
  const id = useId();
  return (
    <div className="space-y-1.5">
      <span id={id} className="block text-sm font-semibold">{etiqueta}</span>
      <div className="flex items-center gap-2">
        <button type="button" aria-label="Menos copias" className={claseBoton} disabled={valor <= 1} onClick={() => onCambio(Math.max(1, valor - 1))}><Minus size={16} /></button>
        <output aria-labelledby={id} className="w-10 text-center text-lg font-bold tabular-nums">{valor}</output>
        <button type="button" aria-label="Más copias" className={claseBoton} onClick={() => onCambio(valor + 1)}><Plus size={16} /></button>
      </div>
    </div>
  );
}

// The alignment marks beside the header and footer are only drawn.
function AreaTexto({ etiqueta, valor, onCambio }) {
  return (
    <Campo etiqueta={etiqueta}>
      {(id) => (
        <div className="space-y-1">
          <div className="flex gap-1 text-suave" aria-hidden="true"><AlignLeft size={14} /><AlignCenter size={14} /><AlignRight size={14} /></div>
          <textarea id={id} rows={3} className={claseLista} value={valor} onChange={(e) => onCambio(e.target.value)} />
        </div>
      )}
    </Campo>
  );
}

function General({ v, poner, modo, estacion }) {
  const tamano = modo === 'cocina' ? v.tamanoCocina : v.tamanoRecibo;
  const etiquetaTamano = modo === 'cocina'
    ? `Tamaño de fuente - ${estacion || 'Comandas'} (${tamano}%)`
    : `Tamaño de fuente - Recibo (${tamano}%)`;
  return (
    <div className="space-y-5">
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">Márgenes (en milímetros)</legend>
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {MARGENES.map(([clave, nombre]) => (
            <Campo key={clave} etiqueta={nombre}>
              {(id) => (
                <CampoNumerico
                  id={id}
                  className={claseLista}
                  allowDecimal={false}
                  min={0}
                  value={v.margenes[clave]}
                  onValueChange={(_, n) => poner('margenes')({ ...v.margenes, [clave]: n })}
                />
              )}
            </Campo>
          ))}
        </div>
      </fieldset>

      <AreaTexto etiqueta="Cabecera" valor={v.cabecera} onCambio={poner('cabecera')} />
      <AreaTexto etiqueta="Pie" valor={v.pie} onCambio={poner('pie')} />

      <div className="space-y-3">
        <Interruptor etiqueta="Imprimir logo de la empresa" activo={v.logo} onCambio={poner('logo')} />
        {v.logo && <Interruptor etiqueta="Print logo full width" activo={v.logoCompleto} onCambio={poner('logoCompleto')} />}
        <Interruptor etiqueta="Imprimir nombre de la empresa" activo={v.nombre} onCambio={poner('nombre')} />
        <Interruptor etiqueta="Imprimir código de barras del recibo" activo={v.barras} onCambio={poner('barras')} />
      </div>

      <Campo etiqueta="Moneda del recibo">
        {(id) => (
          <select id={id} className={claseLista} value={v.moneda} onChange={(e) => poner('moneda')(e.target.value)}>
            {MONEDAS.map((m) => <option key={m.id} value={m.id}>{m.etiqueta}</option>)}
          </select>
        )}
      </Campo>
      <Interruptor etiqueta="Añadir sugerencia de propina en precuenta (5%, 8%, 12%)" activo={v.propina} onCambio={poner('propina')} />

      <fieldset className="space-y-3">
        <legend className="text-sm font-semibold">Configuración de fuentes</legend>
        <Campo etiqueta="Familia tipográfica">
          {(id) => (
            <div className="flex gap-2">
              <select id={id} className={claseLista} value={v.fuente} onChange={(e) => poner('fuente')(e.target.value)}>
                {opcionesFuente(v.fuente).map((f) => <option key={f} value={f}>{f}</option>)}
              </select>
              <button type="button" title="Restaurar fuente" aria-label="Restaurar fuente" className={claseBoton} onClick={() => poner('fuente')(FUENTE_PREDETERMINADA)}>
                <RotateCcw size={16} />
              </button>
            </div>
          )}
        </Campo>
        <Campo etiqueta={etiquetaTamano}>
          {(id) => (
            <input
              id={id}
              type="range"
              min={TAMANO_MIN}
              max={TAMANO_MAX}
              value={tamano}
              onChange={(e) => poner(modo === 'cocina' ? 'tamanoCocina' : 'tamanoRecibo')(Number(e.target.value))}
              className="w-full accent-indigo-500"
            />
          )}
        </Campo>
      </fieldset>
    </div>
  );
}

export default function EditorFormato({ v, poner, modo, estacion, onVolver, onProbar, probando, onRevertir, onGuardar, guardando }) {
  const [subpestana, setSubpestana] = useState('general');
  const cocina = modo === 'cocina';
  const titulo = cocina ? `Ajustes de Formato (Comandas: ${estacion || 'General'})` : 'Ajustes de Formato (Ticket de Venta)';
  const impresora = cocina ? v.impresoraCocina : v.impresoraRecibo;
  const aparte = SUBPESTANAS.find((s) => s.id === subpestana)?.texto;
  return (
    <div className="grid gap-6 lg:grid-cols-[1fr_auto]">
      <div className="min-w-0 space-y-5">
        <div className="flex items-center justify-between gap-3">
          <h3 className="text-lg font-bold">{titulo}</h3>
          <button type="button" onClick={onVolver} className="flex min-h-11 items-center gap-1 rounded-lg px-3 py-1.5 text-sm text-suave hover:bg-elevado hover:text-texto">
            <ArrowLeft size={16} aria-hidden="true" /> Volver
          </button>
        </div>
        <p className="text-sm">
          <span className="text-suave">Impresora actual: </span>
          <span className="font-semibold">{impresora}</span>
        </p>

        <div className="grid gap-4 sm:grid-cols-2">
          <Campo etiqueta="Tipo de impresora">
            {(id) => (
              <select id={id} className={claseLista} value={v.tipo} onChange={(e) => poner('tipo')(e.target.value)}>
                {TIPOS_IMPRESORA.map((t) => <option key={t} value={t}>{t}</option>)}
              </select>
            )}
          </Campo>
          <Campo etiqueta="Tamaño del papel">
            {(id) => (
              <select id={id} className={claseLista} value={v.papel} onChange={(e) => poner('papel')(e.target.value)}>
                {PAPELES.map((p) => <option key={p} value={p}>{p}</option>)}
              </select>
            )}
          </Campo>
        </div>
        <div className="flex flex-wrap items-end justify-between gap-4">
          {cocina
            ? <Copias etiqueta="Número de copias (Comandas)" valor={v.copiasCocina} onCambio={poner('copiasCocina')} />
            : <Copias etiqueta="Número de copias (Ticket)" valor={v.copiasRecibo} onCambio={poner('copiasRecibo')} />}
          <button
            type="button"
            title="Imprimir página de prueba"
            onClick={onProbar}
            disabled={probando}
            className="btn-tactile flex min-h-11 items-center gap-2 rounded-xl border border-borde bg-elevado px-3 py-2 text-xs leading-tight font-semibold hover:bg-pozo disabled:opacity-60"
          >
            <Printer size={18} aria-hidden="true" />
            {probando ? <span>Enviando...</span> : <span className="text-left">Página de<br />prueba</span>}
          </button>
        </div>

        <div role="tablist" aria-label="Ajustes del formato" className="flex gap-1 border-b border-borde">
          {SUBPESTANAS.map((s) => (
            <BotonPestana key={s.id} activa={s.id === subpestana} onClick={() => setSubpestana(s.id)}>{s.nombre}</BotonPestana>
          ))}
        </div>
        {aparte ? <p className="text-sm text-suave">{aparte}</p> : <General v={v} poner={poner} modo={modo} estacion={estacion} />}

        <div className="flex justify-end gap-3">
          <button type="button" onClick={onRevertir} className="btn-tactile min-h-11 rounded-xl border border-borde px-5 py-2.5 font-semibold hover:bg-elevado">Revertir cambios</button>
          <button type="button" onClick={onGuardar} disabled={guardando} className="btn-tactile min-h-11 rounded-xl bg-indigo-600 px-5 py-2.5 font-semibold text-white hover:bg-indigo-500 disabled:opacity-60">
            {guardando ? 'Guardando...' : 'Guardar formato'}
          </button>
        </div>
      </div>
      <div className="self-start lg:sticky lg:top-0">
        <VistaPrevia v={v} modo={modo} estacion={estacion} />
      </div>
    </div>
  );
}
