// What cloud synchronisation adds to the page: the wrapped pull from the cloud.
import { valor } from '../core/puente/defectos.js';

export default {
  nombre: 'sync',
  operaciones: {
    SincronizarDesdeNube: [valor('No disponible')],
  },
};
