// What core adds to the page: its administration tabs and the wrapped
// operations of its own back end (settings and self-update).
import { Cloud, Database, Palette, Settings } from 'lucide-react';
import PantallaBasica from './admin/PantallaBasica.jsx';
import PantallaEnlaceNube from './admin/PantallaEnlaceNube.jsx';
import PantallaApariencia from './temas/PantallaApariencia.jsx';
import operaciones from './operaciones.js';

export default {
  nombre: 'core',
  pestanasAdmin: [
    { id: 'basica', nombre: 'Configuración Básica', Icono: Settings, orden: 10, Componente: PantallaBasica },
    { id: 'apariencia', nombre: 'Estilo y Apariencia', Icono: Palette, orden: 20, Componente: PantallaApariencia },
    { id: 'nube', nombre: 'Enlace Cloud', Icono: Cloud, orden: 60, Componente: PantallaEnlaceNube },
    // The backups screen is not built: the tab shows an empty area.
    { id: 'respaldo', nombre: 'Base de Datos', Icono: Database, orden: 70, Componente: null },
  ],
  operaciones,
};
