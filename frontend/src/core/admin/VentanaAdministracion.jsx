// Placeholder until the administration window is built; only its appearance
// tab exists so far.
import { useEffect } from 'react';
import { X } from 'lucide-react';
import PantallaApariencia from '../temas/PantallaApariencia.jsx';

export default function VentanaAdministracion({ abierta, pestana, onCerrar }) {
  useEffect(() => {
    if (!abierta) return undefined;
    const alTeclear = (e) => { if (e.key === 'Escape') onCerrar(); };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, [abierta, onCerrar]);
  if (!abierta) return null;
  return (
    <div className="fixed inset-0 z-[8000] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-label="Backoffice (Gerencia)" className="relative flex max-h-full w-full max-w-3xl flex-col overflow-hidden rounded-2xl border border-borde bg-panel shadow-2xl">
        <header className="flex items-center justify-between border-b border-borde px-6 py-4">
          <h2 className="text-lg font-bold">Backoffice (Gerencia)</h2>
          <button type="button" aria-label="Cerrar" onClick={onCerrar} className="rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <div className="overflow-y-auto">
          {pestana === 'apariencia' ? <PantallaApariencia /> : <p className="p-8 text-center text-suave">Disponible próximamente</p>}
        </div>
      </div>
    </div>
  );
}
