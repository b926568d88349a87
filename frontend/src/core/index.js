// What core adds to the page: its administration tabs and the wrapped
// operations of its own back end (settings and self-update).
import { Cloud, Database, Palette, Settings } from 'lucide-react';
import PantallaBasica from './admin/PantallaBasica.jsx';
import PantallaEnlaceNube from './admin/PantallaEnlaceNube.jsx';
import PantallaApariencia from './temas/PantallaApariencia.jsx';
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

export default {
  nombre: 'core',
  pestanasAdmin: [
    { id: 'basica', nombre: 'Configuración Básica', Icono: Settings, orden: 10, Componente: PantallaBasica },
    { id: 'apariencia', nombre: 'Estilo y Apariencia', Icono: Palette, orden: 20, Componente: PantallaApariencia },
    { id: 'nube', nombre: 'Enlace Cloud', Icono: Cloud, orden: 60, Componente: PantallaEnlaceNube },
    // The backups screen is not built: the tab shows an empty area.
    { id: 'respaldo', nombre: 'Base de Datos', Icono: Database, orden: 70, Componente: null },
  ],
  // operation → [behaviour when missing, argument defaults by position]
  operaciones: {
    GetConfig: [valor(null)],
    UpdateConfig: [valor(null)],
    SaveConfigBasica: [nada],
    SaveConfigApariencia: [nada],
    // The back end has no such operation: this wrapper always fails.
    VincularTerminal: [noDisponible('VincularTerminal')],
    CheckForUpdates: [valor(resultadoSinActualizacion)],
    DownloadAndInstallUpdate: [noDisponible('DownloadAndInstallUpdate'), ['']],
    GetAppVersion: [valor(VERSION_PROGRAMA)],
  },
};
