import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { instalarGuardas } from './core/raiz/guardas.js';
import { conectarPuente } from './core/puente/conexion.js';
import PantallaPrincipal from './core/PantallaPrincipal.jsx';

instalarGuardas();
conectarPuente();

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <div id="App" className="h-full">
      <PantallaPrincipal />
    </div>
  </StrictMode>,
);
