// The waiter devices' wrapped rest-mode and live-order operations, apart
// from their screens: the first screen's bridge needs them before the main screen loads.
import { nada, valor } from '../core/puente/defectos.js';

export default {
  SetModoReposo: [nada],
  ProcesarComandasEnVivo: [nada],
  ToggleModuloMesero: [nada],
  EstaEnReposo: [valor(false)],
  StartMeseroSyncWorker: [nada],
  GenerarCodigoTerminal: [valor('')],
  RegenerarCodigoTerminal: [valor('')],
  ObtenerCodigoTerminal: [valor('')],
  ObtenerAlertasPago: [valor(() => [])],
  DismissAlertaPago: [nada],
  GetAlertasPagoCount: [valor(0)],
};
