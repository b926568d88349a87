// The page's tree: the bridge with every subsystem's wrapped operations, the
// shared settings, the face choice with the main screen inside it, and the
// page-wide dialogs after it.
import { Suspense } from 'react';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import HostDialogos from '../core/dialogos/HostDialogos.jsx';
import SelectorCara from '../core/sesion/SelectorCara.jsx';
import DialogoPinGerente from '../core/aprobacion/DialogoPinGerente.jsx';
import { operacionesPagina } from './operaciones.js';
import PrincipalDiferida, { cargarPrincipal } from './principalDiferida.jsx';

export default function Aplicacion() {
  return (
    <ProveedorPuente operaciones={operacionesPagina}>
      <ProveedorAjustes>
        <div id="App">
          {/* Entering is a transition: while the main screen's chunk loads, this
              boundary keeps the face already shown instead of its fallback. */}
          <Suspense fallback={null}>
            <SelectorCara precargar={cargarPrincipal}>
              {({ cajero, cerrarSesion, zonaHoraria, listasPrecios }) => (
                <PrincipalDiferida cajero={cajero} onCerrarSesion={cerrarSesion} zonaHoraria={zonaHoraria} listasPrecios={listasPrecios} />
              )}
            </SelectorCara>
          </Suspense>
          <HostDialogos />
          <DialogoPinGerente />
        </div>
      </ProveedorAjustes>
    </ProveedorPuente>
  );
}
