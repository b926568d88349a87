// The administration window: the terminal's settings screens behind a
// manager's approval (asked by whoever opens it). Each subsystem contributes
// its tabs; the window shows them in their order.
import { useEffect, useRef, useState } from 'react';
import { MARCA_ADMINISTRACION } from '../marco/capas.js';
import { X } from 'lucide-react';
import { useAjustes } from '../ajustes/ProveedorAjustes.jsx';
import LineaNube from '../nube/LineaNube.jsx';

export const TEXTO_NUBE_ADMINISTRACION = 'Sin conexión con la nube: se muestran los ajustes guardados en esta caja. Lo que dependa de la nube se hará cuando responda.';

// The link code and branch as the settings hold them; read afresh each time
// the window opens so a link never goes out with an unread or stale code.
function useAjustesEnlace(abierta) {
  const { recargar } = useAjustes();
  const [codigo, setCodigo] = useState('');
  const [sede, setSede] = useState('sede-local');
  useEffect(() => {
    if (!abierta) return undefined;
    let vivo = true;
    recargar()
      .then((c) => {
        if (!vivo || !c) return;
        setCodigo(c.master_key || '');
        setSede(c.sede_id || 'sede-local');
      })
      .catch((e) => console.error('Error leyendo el enlace de la nube:', e));
    return () => { vivo = false; };
  }, [abierta, recargar]);
  return { codigo, setCodigo, sede };
}

// `pestanas`: {id, nombre, Icono, Componente, indicador?(ajustes)} in order;
// a tab without a component leaves the content area empty.
export default function VentanaAdministracion({ abierta, pestanas, pestana, onPestana, onCerrar, ...props }) {
  const enlace = useAjustesEnlace(abierta);
  const { ajustes } = useAjustes();
  // Focus starts inside, so Escape closes the window without a click first.
  const ventana = useRef(null);
  useEffect(() => {
    if (abierta && !ventana.current?.contains(document.activeElement)) ventana.current?.focus();
  }, [abierta]);
  if (!abierta) return null;
  const actual = pestanas.find((p) => p.id === pestana);
  const Contenido = actual?.Componente;
  return (
    <div {...MARCA_ADMINISTRACION} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm">
      {/* Escape inside the window closes it; a dialog over it keeps its own. */}
      <div ref={ventana} tabIndex={-1} role="dialog" aria-modal="true" aria-label="Backoffice (Gerencia)" className="outline-none dialogo-entrada relative flex h-full max-h-[52rem] w-full max-w-6xl flex-col overflow-hidden rounded-2xl border border-borde bg-panel shadow-2xl"
        onKeyDown={(e) => { if (e.key === 'Escape' && !e.defaultPrevented) onCerrar(); }}>
        <header className="flex items-center justify-between border-b border-borde px-6 py-4">
          <h2 className="text-lg font-bold">Backoffice (Gerencia)</h2>
          <button type="button" aria-label="Cerrar" onClick={onCerrar} className="flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <LineaNube texto={TEXTO_NUBE_ADMINISTRACION} className="mx-6 mt-3" />
        <div className="flex min-h-0 flex-1">
          <nav aria-label="Secciones de administración" className="w-60 shrink-0 space-y-1 overflow-y-auto border-r border-borde p-3">
            {pestanas.map(({ id, nombre, Icono, indicador }) => (
              <button
                key={id}
                type="button"
                aria-current={id === pestana ? 'page' : undefined}
                onClick={() => onPestana(id)}
                className={`btn-tactile flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left text-sm font-semibold ${id === pestana ? 'bg-indigo-600 text-white' : 'text-suave hover:bg-elevado hover:text-texto'}`}
              >
                <Icono size={18} aria-hidden="true" />
                <span className="flex-1">{nombre}</span>
                {indicador && <Indicador id={id} activo={indicador(ajustes)} />}
              </button>
            ))}
          </nav>
          <section aria-label={actual?.nombre ?? 'Sección'} className="min-w-0 flex-1 overflow-y-auto">
            {Contenido && <Contenido enlace={enlace} {...props} />}
          </section>
        </div>
      </div>
    </div>
  );
}

function Indicador({ id, activo }) {
  return <span data-testid={`estado-${id}`} data-activo={activo} aria-hidden="true" className={`h-2.5 w-2.5 rounded-full ${activo ? 'bg-emerald-500' : 'bg-slate-500'}`} />;
}
