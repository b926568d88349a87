// A page that hosts only the date-range picker, for the browser tier until a
// report screen hosts it.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import './estilos.css';
import SelectorPeriodo from '../../../src/core/fechas/SelectorPeriodo.jsx';

function Pagina() {
  const [rango, setRango] = useState({ inicio: '2026-12-03', fin: '2026-12-10' });
  return (
    <main className="p-8 text-slate-100">
      <SelectorPeriodo
        label="Período del reporte"
        startDate={rango.inicio}
        endDate={rango.fin}
        onChange={(inicio, fin) => setRango({ inicio, fin })}
      />
      <output data-testid="rango" className="mt-4 block text-sm text-slate-400">
        {rango.inicio}|{rango.fin}
      </output>
    </main>
  );
}

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <Pagina />
  </StrictMode>,
);
