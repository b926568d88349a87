// Start-up of the main screen: wait for the back end, load the settings the
// frame needs, check for updates once, and keep the page zoom in step.
import { useEffect } from 'react';

export const ESPERA_PUENTE = { intentos: 25, pausaMs: 100 };
export const PRIMERA_COMPROBACION_MS = 2000;

export function useArranque({ puente, cargar, alHaberActualizacion }) {
  useEffect(() => {
    let vivo = true;
    let intentos = 0;
    let espera = null;
    const probar = () => {
      if (!vivo) return;
      if (puente.isAvailable || intentos >= ESPERA_PUENTE.intentos) { cargar(); return; }
      intentos += 1;
      espera = setTimeout(probar, ESPERA_PUENTE.pausaMs);
    };
    probar();

    const comprobacion = setTimeout(async () => {
      try {
        const r = await puente.CheckForUpdates();
        if (vivo && r?.has_update) alHaberActualizacion(r);
      } catch (e) {
        console.error('[AutoUpdate] Error al verificar al inicio:', e);
      }
    }, PRIMERA_COMPROBACION_MS);

    return () => { vivo = false; clearTimeout(espera); clearTimeout(comprobacion); };
    // Once per mount: later loads come from sync and back-end events.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

export function useZoomPagina(zoom) {
  useEffect(() => {
    document.body.style.zoom = String(zoom / 100);
  }, [zoom]);
}

const FLAGS_TUTORIAL = ['tarvo_pos_tutorial_v1_completed', 'tarvo_pos_tutorial_completed', 'tarvo_pos_tutorial_dismissed', 'tarvo_pos_tutorial_visto'];

// The guided tour replaced an older tutorial; once products exist, mark that
// tutorial as done so it never shows.
export function useRetirarTutorialAntiguo(cantidadProductos) {
  useEffect(() => {
    if (cantidadProductos < 1) return;
    try {
      if (FLAGS_TUTORIAL.some((k) => localStorage.getItem(k) != null)) return;
      FLAGS_TUTORIAL.forEach((k) => localStorage.setItem(k, 'true'));
    } catch { /* storage off */ }
  }, [cantidadProductos]);
}
