// Placeholder until the frame (header, side menu, views) lands.
import { useEffect, useState } from 'react';
import { usePuenteApp } from './puente/usePuenteApp.js';

export default function PantallaPrincipal() {
  const puente = usePuenteApp();
  const [listo, setListo] = useState(puente.isAvailable);
  useEffect(() => {
    const alListo = () => setListo(true);
    window.addEventListener('tarvo_puente_listo', alListo);
    return () => window.removeEventListener('tarvo_puente_listo', alListo);
  }, []);
  return (
    <main className="flex h-full items-center justify-center text-slate-100">
      <div className="text-center">
        <h1 className="text-3xl font-bold">Tarvo POS</h1>
        <p data-testid="estado-puente" className="mt-2 text-slate-400">
          {listo ? 'Terminal conectado' : 'Conectando con el terminal…'}
        </p>
      </div>
    </main>
  );
}
