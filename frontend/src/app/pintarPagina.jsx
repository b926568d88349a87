// The page's tree, drawn into #root once its script has loaded.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import Aplicacion from './Aplicacion.jsx';

export function pintarPagina() {
  createRoot(document.getElementById('root')).render(
    <StrictMode>
      <Aplicacion />
    </StrictMode>,
  );
}
