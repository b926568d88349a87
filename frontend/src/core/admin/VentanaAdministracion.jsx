// The administration window: the terminal's settings screens behind a
// manager's approval (asked by whoever opens it).
import { useEffect, useState } from 'react';
import { Cloud, Database, DollarSign, Palette, Printer, Settings, Smartphone, X } from 'lucide-react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import PantallaApariencia from '../temas/PantallaApariencia.jsx';
import PantallaBasica from './PantallaBasica.jsx';
import PantallaEnlaceNube from './PantallaEnlaceNube.jsx';
import PestanaPendiente from './PestanaPendiente.jsx';

export const PESTANAS = [
  { id: 'basica', nombre: 'Configuración Básica', Icono: Settings },
  { id: 'apariencia', nombre: 'Estilo y Apariencia', Icono: Palette },
  { id: 'impresoras', nombre: 'Impresoras', Icono: Printer },
  { id: 'mesero', nombre: 'Terminal Mesero', Icono: Smartphone },
  { id: 'tasa', nombre: 'Tasa de Cambio', Icono: DollarSign },
  { id: 'nube', nombre: 'Enlace Cloud', Icono: Cloud },
  { id: 'respaldo', nombre: 'Base de Datos', Icono: Database },
];

// The link code, branch and waiter switch as the settings hold them; read
// each time the window opens so a link never goes out with an unread code.
function useAjustesEnlace(abierta) {
  const puente = usePuenteApp();
  const [codigo, setCodigo] = useState('');
  const [sede, setSede] = useState('sede-local');
  const [mesero, setMesero] = useState(true);
  useEffect(() => {
    if (!abierta) return undefined;
    let vivo = true;
    Promise.resolve(puente.GetConfig())
      .then((c) => {
        if (!vivo || !c) return;
        setCodigo(c.master_key || '');
        setSede(c.sede_id || 'sede-local');
        setMesero(c.modulo_mesero_activo !== false);
      })
      .catch((e) => console.error('Error leyendo el enlace de la nube:', e));
    return () => { vivo = false; };
  }, [abierta, puente]);
  return { codigo, setCodigo, sede, mesero };
}

function Contenido({ pestana, enlace, props }) {
  switch (pestana) {
    case 'basica': return <PantallaBasica />;
    case 'apariencia': return <PantallaApariencia />;
    case 'impresoras': return <PestanaPendiente titulo="Impresoras" />;
    case 'mesero': return <PestanaPendiente titulo="Terminal Mesero" />;
    case 'tasa': return <PestanaPendiente titulo="Tasa de Cambio" />;
    case 'nube':
      return <PantallaEnlaceNube codigo={enlace.codigo} onCodigo={enlace.setCodigo} sede={enlace.sede} {...props} />;
    default: return null;
  }
}

export default function VentanaAdministracion({ abierta, pestana, onPestana, onCerrar, ...props }) {
  const enlace = useAjustesEnlace(abierta);
  if (!abierta) return null;
  const actual = PESTANAS.find((p) => p.id === pestana);
  return (
    <div className="fixed inset-0 z-[8000] flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-label="Backoffice (Gerencia)" className="dialogo-entrada relative flex h-full max-h-[52rem] w-full max-w-6xl flex-col overflow-hidden rounded-2xl border border-borde bg-panel shadow-2xl">
        <header className="flex items-center justify-between border-b border-borde px-6 py-4">
          <h2 className="text-lg font-bold">Backoffice (Gerencia)</h2>
          <button type="button" aria-label="Cerrar" onClick={onCerrar} className="rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <div className="flex min-h-0 flex-1">
          <nav aria-label="Secciones de administración" className="w-60 shrink-0 space-y-1 overflow-y-auto border-r border-borde p-3">
            {PESTANAS.map(({ id, nombre, Icono }) => (
              <button
                key={id}
                type="button"
                aria-current={id === pestana ? 'page' : undefined}
                onClick={() => onPestana(id)}
                className={`flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left text-sm font-semibold ${id === pestana ? 'bg-indigo-600 text-white' : 'text-suave hover:bg-elevado hover:text-texto'}`}
              >
                <Icono size={18} aria-hidden="true" />
                <span className="flex-1">{nombre}</span>
                {id === 'mesero' && (
                  <span data-testid="estado-mesero" data-activo={enlace.mesero} aria-hidden="true" className={`h-2.5 w-2.5 rounded-full ${enlace.mesero ? 'bg-emerald-500' : 'bg-slate-500'}`} />
                )}
              </button>
            ))}
          </nav>
          <section aria-label={actual?.nombre ?? 'Sección'} className="min-w-0 flex-1 overflow-y-auto">
            <Contenido pestana={pestana} enlace={enlace} props={props} />
          </section>
        </div>
      </div>
    </div>
  );
}
