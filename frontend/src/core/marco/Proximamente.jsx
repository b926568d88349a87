// Stands where a screen of a later module will go.
import { Construction } from 'lucide-react';

export default function Proximamente({ titulo }) {
  return (
    <section aria-labelledby="vista-titulo" className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <Construction size={40} className="text-indigo-400" />
      <h2 id="vista-titulo" className="text-2xl font-bold">{titulo}</h2>
      <p className="text-suave">Disponible próximamente</p>
    </section>
  );
}
