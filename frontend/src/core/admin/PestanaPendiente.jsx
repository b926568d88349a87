// Stands where a settings screen of a later module will go.
import { Construction } from 'lucide-react';

export default function PestanaPendiente({ titulo }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <Construction size={40} className="text-indigo-400" aria-hidden="true" />
      <h2 className="text-xl font-bold">{titulo}</h2>
      <p className="text-suave">Disponible próximamente</p>
    </div>
  );
}
