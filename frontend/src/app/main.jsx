import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../index.css';
import { instalarGuardas, reemplazarAlerta } from '../core/raiz/guardas.js';
import { conectarPuente } from '../core/puente/conexion.js';
import { avisoSistema } from '../core/dialogos/confirmar.js';
import { LECTURAS_INICIALES } from '../core/sesion/lecturasIniciales.js';
import Aplicacion from './Aplicacion.jsx';

instalarGuardas();
reemplazarAlerta(avisoSistema);
conectarPuente({ adelantar: LECTURAS_INICIALES });

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <Aplicacion />
  </StrictMode>,
);
