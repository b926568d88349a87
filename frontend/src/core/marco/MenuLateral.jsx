// The side menu: management views, theme, administration and sign-out.
import { useEffect, useRef } from 'react';
import { MARCA_CAPA } from './capas.js';
import {
  BookOpen, DownloadCloud, LogOut, Moon, RefreshCw, Settings, Sun, X, Zap,
} from 'lucide-react';
const TEMAS_MENU = [
  { id: 'oscuro', etiqueta: 'Oscuro', Icono: Moon },
  { id: 'claro', etiqueta: 'Claro', Icono: Sun },
  { id: 'noche', etiqueta: 'Cyber', Icono: Zap },
];

function Seccion({ titulo, children }) {
  return (
    <section className="space-y-1">
      <h3 className="px-3 pb-1 text-xs font-bold tracking-wider text-suave uppercase">{titulo}</h3>
      {children}
    </section>
  );
}

function Entrada({ Icono, children, activa, ...props }) {
  return (
    <button
      type="button"
      {...props}
      className={`flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left font-medium transition-colors disabled:opacity-60 ${activa ? 'bg-indigo-600 text-white' : 'hover:bg-elevado'}`}
    >
      <Icono size={18} className={activa ? '' : 'text-suave'} />
      {children}
    </button>
  );
}

// `vistasGestion` and `vistasAdministracion`: {id, etiqueta, Icono} of the
// views listed in each section.
export default function MenuLateral({
  abierto, onCerrar, vistasGestion, vistasAdministracion, vista, onVista, tema, onTema, onConfiguraciones, onBuscarActualizaciones,
  sincronizando, onSincronizar, onTutorial, cajero, onCerrarSesion,
}) {
  const panel = useRef(null);

  useEffect(() => {
    if (!abierto) return undefined;
    panel.current?.querySelector('button')?.focus();
    const alTeclear = (e) => { if (e.key === 'Escape') onCerrar(); };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, [abierto, onCerrar]);

  if (!abierto) return null;
  // Every entry closes the menu before it acts. The pressed entry gives up
  // the focus first: removed while focused, it would have the browser work
  // out the whole page's style at once, inside the click.
  const y = (accion) => (e) => {
    e?.currentTarget?.blur?.();
    onCerrar();
    accion();
  };

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-menu)]">
      {/* Darkened here; the frame blurs what lies under it (`.marco-tras-menu`). */}
      <div data-testid="fondo-menu" className="absolute inset-0 bg-black/50" onClick={onCerrar} />
      <nav ref={panel} aria-label="Menú Principal" className="menu-entrada absolute inset-y-0 left-0 flex w-80 flex-col border-r border-borde bg-panel shadow-2xl">
        <header className="flex items-center justify-between border-b border-borde px-5 py-4">
          <h2 className="text-lg font-bold">Menú Principal</h2>
          <button type="button" aria-label="Cerrar menú" onClick={onCerrar} className="flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <div className="flex-1 space-y-6 overflow-y-auto p-3">
          <Seccion titulo="Gestión">
            {vistasGestion.map((v) => (
              <Entrada key={v.id} Icono={v.Icono} activa={vista === v.id} aria-current={vista === v.id ? 'page' : undefined} onClick={y(() => onVista(v.id))}>
                {v.etiqueta}
              </Entrada>
            ))}
          </Seccion>
          <Seccion titulo="Apariencia y Tema">
            <div className="grid grid-cols-3 gap-2 px-1">
              {TEMAS_MENU.map(({ id, etiqueta, Icono }) => (
                <button
                  key={id}
                  type="button"
                  aria-pressed={tema === id}
                  onClick={y(() => onTema(id))}
                  className={`flex flex-col items-center gap-1 rounded-xl border px-2 py-2.5 text-sm font-semibold ${tema === id ? 'border-indigo-500 bg-indigo-500/15 text-indigo-400' : 'border-borde hover:bg-elevado'}`}
                >
                  <Icono size={18} />
                  {etiqueta}
                </button>
              ))}
            </div>
          </Seccion>
          <Seccion titulo="Administración">
            <Entrada Icono={Settings} onClick={y(onConfiguraciones)}>Configuraciones</Entrada>
            <Entrada Icono={DownloadCloud} onClick={y(onBuscarActualizaciones)}>Buscar Actualizaciones</Entrada>
            <Entrada Icono={RefreshCw} disabled={sincronizando} onClick={y(onSincronizar)}>
              {sincronizando ? 'Sincronizando...' : 'Sincronizar Nube'}
            </Entrada>
            <Entrada Icono={BookOpen} onClick={y(onTutorial)}>Tutorial del POS</Entrada>
            {vistasAdministracion.map((v) => (
              <Entrada key={v.id} Icono={v.Icono} activa={vista === v.id} onClick={y(() => onVista(v.id))}>{v.etiqueta}</Entrada>
            ))}
          </Seccion>
        </div>
        {cajero && (
          <footer className="flex flex-wrap items-end justify-between gap-x-3 gap-y-2 border-t border-borde p-4">
            {/* The whole name, on a line of its own when it is long. */}
            <div className="min-w-0 flex-1 basis-40">
              <p className="font-semibold break-words">{cajero.nombre}</p>
              <p className="text-xs text-suave">{cajero.rol}</p>
            </div>
            <button type="button" onClick={y(onCerrarSesion)} className="btn-tactile ml-auto flex shrink-0 items-center gap-2 rounded-xl border border-borde px-3 py-2 text-sm font-semibold whitespace-nowrap text-rose-400 hover:bg-rose-500/10">
              <LogOut size={16} /> Cerrar Sesión
            </button>
          </footer>
        )}
      </nav>
    </div>
  );
}
