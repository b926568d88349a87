// What cloud synchronisation adds to the page: the sync-now action of the
// frame's sync buttons, and the wrapped pull from the cloud.
import operaciones from './operaciones.js';
import { sincronizarAhora } from './sincronizarAhora.js';

export default {
  nombre: 'sync',
  acciones: { sincronizarAhora },
  operaciones,
};
