// The page's entry, kept small: it connects to the back end and sends the
// first screen's reads, then loads the page itself (preloaded beside this
// file), so the reads answer while the page's script is still loading.
import '../index.css';
import { instalarGuardas, reemplazarAlerta } from '../core/raiz/guardas.js';
import { conectarPuente } from '../core/puente/conexion.js';
import { avisoSistema } from '../core/dialogos/confirmar.js';
import { LECTURAS_INICIALES } from '../core/sesion/lecturasIniciales.js';

instalarGuardas();
reemplazarAlerta(avisoSistema);
conectarPuente({ adelantar: LECTURAS_INICIALES });

import('./pintarPagina.jsx');
