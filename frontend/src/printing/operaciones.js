// Ticket printing's wrapped operations, apart from its screens: the first
// screen's bridge needs them before the main screen loads.
import { nada, noDisponible, valor } from '../core/puente/defectos.js';

export default {
  GetPrinterConfig: [valor(null)],
  SavePrinterConfig: [nada],
  TestImpresora: [noDisponible('TestImpresora')],
  ObtenerImpresoras: [valor(() => [])],
};
