// A page that hosts only the administration window and the guided tour over
// an in-page back end, for the browser tier while the terminal cannot reach
// its main screen.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import './estilos.css';
import { aplicarTema } from '../../../src/core/temas/temas.js';
import { ProveedorPuente } from '../../../src/core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../../../src/core/ajustes/ProveedorAjustes.jsx';
import { registro } from '../../../src/app/registro.js';
import VentanaAdministracion from '../../../src/core/admin/VentanaAdministracion.jsx';
import AvisoPrincipal from '../../../src/core/marco/AvisoPrincipal.jsx';
import GuiaInteractiva from '../../../src/core/tour/GuiaInteractiva.jsx';
import { useAvisoPrincipal } from '../../../src/core/marco/useAvisoPrincipal.js';

const llamadas = [];
window.llamadas = llamadas;
const registrar = (op, valor) => (...args) => { llamadas.push([op, ...args]); return Promise.resolve(valor); };
window.tarvo = {
  App: {
    GetConfig: registrar('GetConfig', {
      master_key: 'eyJhbGciOiJIUzI1NiJ9.sesion-de-prueba',
      sede_id: '7c1e4b2a-sede-centro',
      modulo_mesero_activo: true,
      puntos_ajuste: 0.5,
    }),
    GetAppVersion: registrar('GetAppVersion', '1.0.99'),
    UpdateConfig: registrar('UpdateConfig', null),
    RenovarSesionSupabase: registrar('RenovarSesionSupabase', 'eyJ-renovado'),
  },
};

function Pagina() {
  const [pestana, setPestana] = useState(new URLSearchParams(location.search).get('pestana') || 'nube');
  const [guia, setGuia] = useState(false);
  const { aviso, desvaneciendo, mostrarAviso, cerrarAviso } = useAvisoPrincipal();
  return (
    <div id="App" className="h-full bg-lienzo text-texto">
      <VentanaAdministracion
        abierta
        pestanas={registro.pestanasAdmin}
        pestana={pestana}
        onPestana={setPestana}
        onCerrar={() => {}}
        puntosAjuste={0.5}
        mostrarAviso={mostrarAviso}
        sincronizando={false}
        onSincronizar={() => {}}
      />
      <AvisoPrincipal aviso={aviso} desvaneciendo={desvaneciendo} onCerrar={cerrarAviso} />
      <GuiaInteractiva abierto={guia} onCerrar={() => setGuia(false)} modulos={registro.modulosGuia} modulo={pestana === 'impresoras' ? 'impresoras' : 'catalogo'} />
    </div>
  );
}

aplicarTema('oscuro');
createRoot(document.getElementById('root')).render(
  <StrictMode>
    <ProveedorPuente operaciones={registro.operaciones}>
      <ProveedorAjustes>
        <Pagina />
      </ProveedorAjustes>
    </ProveedorPuente>
  </StrictMode>,
);
