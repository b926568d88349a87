// The page's tree: the bridge with every subsystem's wrapped operations, the
// shared settings, the face choice with the main screen inside it, and the
// page-wide dialogs after it.
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import HostDialogos from '../core/dialogos/HostDialogos.jsx';
import SelectorCara from '../core/sesion/SelectorCara.jsx';
import DialogoPinGerente from '../core/aprobacion/DialogoPinGerente.jsx';
import PantallaPrincipal from './PantallaPrincipal.jsx';
import { registro } from './registro.js';

export default function Aplicacion() {
  return (
    <ProveedorPuente operaciones={registro.operaciones}>
      <ProveedorAjustes>
        <div id="App">
          <SelectorCara>
            {({ cajero, cerrarSesion, zonaHoraria, listasPrecios }) => (
              <PantallaPrincipal cajero={cajero} onCerrarSesion={cerrarSesion} zonaHoraria={zonaHoraria} listasPrecios={listasPrecios} />
            )}
          </SelectorCara>
          <HostDialogos />
          <DialogoPinGerente />
        </div>
      </ProveedorAjustes>
    </ProveedorPuente>
  );
}
