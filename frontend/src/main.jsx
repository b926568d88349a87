import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { instalarGuardas, reemplazarAlerta } from './core/raiz/guardas.js';
import { conectarPuente } from './core/puente/conexion.js';
import { avisoSistema } from './core/dialogos/confirmar.js';
import PantallaPrincipal from './core/PantallaPrincipal.jsx';
import HostDialogos from './core/dialogos/HostDialogos.jsx';
import SelectorCara from './core/sesion/SelectorCara.jsx';
import DialogoPinGerente from './core/aprobacion/DialogoPinGerente.jsx';

instalarGuardas();
reemplazarAlerta(avisoSistema);
conectarPuente();

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <div id="App">
      <SelectorCara>
        {({ cajero, cerrarSesion }) => <PantallaPrincipal cajero={cajero} onCerrarSesion={cerrarSesion} />}
      </SelectorCara>
      <HostDialogos />
      <DialogoPinGerente />
    </div>
  </StrictMode>,
);
