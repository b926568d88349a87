// The table (or reference) and the waiter of the open account, above the
// cart; a new waiter is made by the new-waiter dialog or, for a typed name,
// at once.
import { useCallback, useState } from 'react';
import { Armchair, ArrowLeft, Pencil, UserPlus, X } from 'lucide-react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { useAltaMesero } from '../dialogos/useAltaMesero.js';
import { TEXTOS_CAMPOS } from './textosCampos.js';

const ESCRIBIR = '__escribir__';
const CREAR = '__crear__';
const campo = 'min-h-11 w-full rounded-lg border border-borde bg-pozo px-2 py-1 text-xs';
const icono = 'min-h-11 min-w-11 shrink-0 rounded-lg border border-borde p-2 hover:bg-elevado disabled:opacity-40';

function CampoMesa({ venta, t }) {
  const { mesa } = venta.estado;
  const [editando, setEditando] = useState(false);
  const fijar = (valor) => venta.actualizar((s) => ({ ...s, mesa: valor }));
  if (mesa.trim() && !editando) {
    return (
      <div className="flex min-h-11 items-center gap-1 rounded-lg border border-borde bg-elevado px-2 text-xs font-bold">
        <button type="button" title="Clic para editar" onClick={() => setEditando(true)} className="flex min-h-11 min-w-0 flex-1 items-center gap-1 text-left">
          <Armchair size={12} aria-hidden="true" />{t.chip(mesa.trim())}
        </button>
        <button type="button" title={t.quitarMesa} aria-label={t.quitarMesa} onClick={() => fijar('')} className="-mr-2 flex size-11 shrink-0 items-center justify-center rounded hover:bg-pozo"><X size={12} /></button>
      </div>
    );
  }
  return (
    <input value={mesa} placeholder={t.mesa} aria-label={t.mesa} autoFocus={editando} className={campo}
      onFocus={() => setEditando(true)}
      onChange={(e) => fijar(e.target.value)}
      onBlur={() => setEditando(false)}
      onKeyDown={(e) => { if (e.key === 'Enter') setEditando(false); }} />
  );
}

// The back end lists waiters by name; records with an id are taken too.
const comoMesero = (m) => (typeof m === 'string' ? { id: m, nombre: m } : m);

function CampoMesero({ venta, t, abrirDialogo, showToast }) {
  const { estado } = venta;
  const meseros = (estado.meseros ?? []).map(comoMesero);
  const libre = estado.meseroLibre || meseros.length === 0;
  const fijar = (cambios) => venta.actualizar((s) => ({ ...s, ...cambios }));
  const puente = usePuenteApp();
  const alCrear = useCallback((creado, lista) => {
    venta.acciones.fijarMeseros(lista);
    venta.actualizar((s) => ({ ...s, meseroLibre: false, mesero: creado, meseroId: creado }));
  }, [venta]);
  const alta = useAltaMesero({ puente, showToast: showToast ?? (() => {}), alCrear });
  const crear = () => (abrirDialogo ? abrirDialogo('nuevoMesero') : venta.acciones.avisarProximamente('Nueva mesera/o'));
  const elegido = meseros.find((m) => m.id === estado.meseroId || (!estado.meseroId && m.nombre === estado.mesero));
  const botonCrear = <button type="button" title={t.botonCrear} aria-label={t.botonCrear} onClick={crear} className={icono}><UserPlus size={14} /></button>;

  if (libre) {
    const escrito = String(estado.mesero ?? '').trim();
    const conocido = meseros.some((m) => String(m.nombre ?? '').trim().toLowerCase() === escrito.toLowerCase());
    // Typing a name takes the row: beside the table, its buttons left the
    // field a few letters wide. Empty, it stays beside the table, so a quick
    // sale keeps the room for its lines.
    const fila = escrito || estado.meseroLibre ? 'col-span-2 ' : '';
    return (
      <div className={`${fila}flex gap-1`}>
        <input value={estado.mesero} placeholder={t.libre} aria-label={t.libre} className={`${campo} min-w-32 flex-1`}
          onChange={(e) => fijar({ mesero: e.target.value, meseroId: '' })} />
        {escrito && !conocido && (
          <button type="button" title={t.tituloGuardar} disabled={alta.guardando} onClick={() => alta.crear(escrito)} className="min-h-11 shrink-0 rounded-lg bg-indigo-600 px-2 text-xs font-bold text-white">{t.guardar}</button>
        )}
        {meseros.length > 0 && (
          <button type="button" title={t.volver} aria-label={t.volver} onClick={() => fijar({ meseroLibre: false, mesero: '', meseroId: '' })} className={icono}><ArrowLeft size={14} /></button>
        )}
        {botonCrear}
      </div>
    );
  }

  const elegir = (valor) => {
    if (valor === ESCRIBIR) fijar({ meseroLibre: true, mesero: '', meseroId: '' });
    else if (valor === CREAR) crear();
    else {
      const m = meseros.find((x) => x.id === valor);
      fijar({ meseroId: m?.id ?? '', mesero: m?.nombre ?? '' });
    }
  };
  return (
    <div className="flex gap-1">
      <select aria-label="Mesero" value={elegido?.id ?? ''} onChange={(e) => elegir(e.target.value)} className={`${campo} min-w-36`}>
        <option value="">{t.sinMesero}</option>
        {meseros.map((m) => <option key={m.id} value={m.id}>{m.nombre}</option>)}
        <option disabled value="__separador__">{t.separador}</option>
        <option value={ESCRIBIR}>{t.escribir}</option>
        <option value={CREAR}>{t.crear}</option>
      </select>
      {t.quitarMesero && elegido && (
        <button type="button" title={t.quitarMesero} aria-label={t.quitarMesero} onClick={() => elegir('')} className={icono}><X size={14} /></button>
      )}
      <button type="button" title={t.lapiz} aria-label={t.lapiz} onClick={() => elegir(ESCRIBIR)} className={icono}><Pencil size={14} /></button>
      {botonCrear}
    </div>
  );
}

// `disposicion`: 'visual' or 'estandar'.
export default function CamposCuenta({ venta, rubro, disposicion = 'visual', abrirDialogo, showToast }) {
  const t = TEXTOS_CAMPOS[disposicion === 'estandar' ? 'estandar' : rubro === 'general' ? 'general' : 'restaurante'];
  return (
    <div className="grid grid-cols-[minmax(0,1fr)_auto] gap-1.5" role="group" aria-label="Mesa y mesero">
      <CampoMesa venta={venta} t={t} />
      <CampoMesero venta={venta} t={t} abrirDialogo={abrirDialogo} showToast={showToast} />
    </div>
  );
}
