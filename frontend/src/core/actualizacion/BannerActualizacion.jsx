// The corner notice of a new version.
import { Download, X } from 'lucide-react';

export default function BannerActualizacion({ visible, info, onCerrar, onActualizar }) {
  if (!visible || !info?.has_update) return null;
  return (
    <aside aria-label="Actualización Disponible" className="dialogo-entrada fixed top-20 right-4 z-[var(--capa-guia)] w-96 rounded-2xl border border-indigo-500/50 bg-panel p-4 shadow-2xl">
      <button type="button" aria-label="Cerrar" onClick={onCerrar} className="absolute top-2 right-2 rounded-lg p-1 text-suave hover:bg-elevado hover:text-texto">
        <X size={16} />
      </button>
      <div className="flex items-center gap-2 pr-6">
        <Download size={18} className="text-indigo-400" />
        <p className="font-bold">Actualización Disponible</p>
        <span className="rounded-md bg-indigo-500/15 px-2 py-0.5 text-xs font-bold text-indigo-400">v{info.latest_version}</span>
      </div>
      <p className="mt-2 text-sm text-suave">{info.title || 'Nueva versión de Tarvo POS lista para instalar.'}</p>
      <div className="mt-3 flex gap-2">
        <button type="button" onClick={onActualizar} className="btn-tactile flex-1 rounded-xl bg-indigo-600 px-3 py-2 text-sm font-semibold text-white hover:bg-indigo-500">
          Actualizar ahora
        </button>
        <button type="button" onClick={onCerrar} className="btn-tactile rounded-xl border border-borde px-3 py-2 text-sm font-semibold hover:bg-elevado">
          Después
        </button>
      </div>
    </aside>
  );
}
