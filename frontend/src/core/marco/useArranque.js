// Start-up of the main screen: wait for the back end (at most 25 pauses of
// 100 ms), then load what the frame needs; check for updates once, and keep
// the page zoom in step.
import { useEffect } from 'react';
import { useEsperaPuente } from '../puente/usePuenteListo.js';
import { aplicarZoom } from '../temas/zoom.js';

export const ESPERA_PUENTE = { intentos: 25, pausaMs: 100 };
export const PRIMERA_COMPROBACION_MS = 2000;

export function useArranque({ puente, cargar, alHaberActualizacion }) {
  const esperaCumplida = useEsperaPuente(ESPERA_PUENTE);
  useEffect(() => {
    // The load also runs when the back end never came: it fails softly.
    if (esperaCumplida) cargar();
    // Once: later loads come from sync and back-end events.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [esperaCumplida]);

  useEffect(() => {
    let vivo = true;
    const comprobacion = setTimeout(async () => {
      try {
        const r = await puente.CheckForUpdates();
        if (vivo && r?.has_update) alHaberActualizacion(r);
      } catch (e) {
        console.error('[AutoUpdate] Error al verificar al inicio:', e);
      }
    }, PRIMERA_COMPROBACION_MS);
    return () => { vivo = false; clearTimeout(comprobacion); };
    // Once per mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

export function useZoomPagina(zoom) {
  useEffect(() => {
    aplicarZoom(zoom);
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
