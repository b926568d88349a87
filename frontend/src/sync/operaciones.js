// Cloud synchronisation's wrapped pull, apart from its action: the first
// screen's bridge needs it before the main screen loads.
import { valor } from '../core/puente/defectos.js';

export default {
  SincronizarDesdeNube: [valor('')],
};
