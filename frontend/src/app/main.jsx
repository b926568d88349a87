// The page's entry, kept small: it connects to the back end and sends the
// first screen's reads, then loads the page itself (preloaded beside this
// file), so the reads answer while the page's script is still loading.
import '../index.css';
import { instalarGuardas, reemplazarAlerta } from '../core/raiz/guardas.js';
import { conectarPuente } from '../core/puente/conexion.js';
import { avisoSistema } from '../core/dialogos/confirmar.js';
import { LECTURAS_INICIALES, LECTURAS_PRIMER_CUADRO } from '../core/sesion/lecturasIniciales.js';

instalarGuardas();
reemplazarAlerta(avisoSistema);
// The first frame waits for the back end's first answer and the settings (a
// bounded wait), so that it is the face they decide, not the start face for a
// moment.
const ESPERA_PRIMER_CUADRO_MS = 500;
const primeraRespuesta = new Promise((listo) => {
  conectarPuente({ adelantar: LECTURAS_INICIALES, primerCuadro: LECTURAS_PRIMER_CUADRO, alPrimeraRespuesta: listo });
  setTimeout(listo, ESPERA_PRIMER_CUADRO_MS);
});

Promise.all([import('./pintarPagina.jsx'), primeraRespuesta]).then(([{ pintarPagina }]) => pintarPagina());
