// Placeholder until the update banner is built: announces the version only.
import { X } from 'lucide-react';

export default function BannerActualizacion({ visible, info, onCerrar }) {
  if (!visible || !info?.has_update) return null;
  return (
    <aside aria-label="Actualización Disponible" className="fixed top-20 right-4 z-[7000] flex items-center gap-3 rounded-xl border border-indigo-500/50 bg-panel px-4 py-3 shadow-2xl">
      <p className="font-semibold">Actualización Disponible</p>
      <span className="rounded-md bg-indigo-500/15 px-2 py-0.5 text-sm font-bold text-indigo-400">v{info.latest_version}</span>
      <button type="button" aria-label="Cerrar" onClick={onCerrar} className="rounded p-1 text-suave hover:text-texto"><X size={16} /></button>
    </aside>
  );
}
