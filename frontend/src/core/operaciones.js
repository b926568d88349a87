// Core's wrapped operations (settings and self-update), apart from its
// screens: the first screen's bridge needs them before the main screen loads.
import { nada, noDisponible, valor } from './puente/defectos.js';
import { VERSION_PROGRAMA } from './version.js';

const resultadoSinActualizacion = () => ({
  current_version: VERSION_PROGRAMA,
  latest_version: VERSION_PROGRAMA,
  has_update: false,
  download_url: '',
  title: '',
  changelog: [],
  mandatory: false,
});

// operation → [behaviour when missing, argument defaults by position]
export default {
  GetConfig: [valor(null)],
  UpdateConfig: [valor(null)],
  SaveConfigBasica: [nada],
  SaveConfigApariencia: [nada],
  // The back end has no such operation: this wrapper always fails.
  VincularTerminal: [noDisponible('VincularTerminal')],
  CheckForUpdates: [valor(resultadoSinActualizacion)],
  DownloadAndInstallUpdate: [noDisponible('DownloadAndInstallUpdate'), ['']],
  GetAppVersion: [valor(VERSION_PROGRAMA)],
};
