// The screen's two reads (the printer settings, for the mode, and the
// summary), and the same reads sent ahead when the side menu opens, so that a
// manager who then picks "Finalizar Día" sees the summary in the screen's
// first frame. The screen reads again as it opens: what it shows first is one
// read older than what it shows a moment later, never older than VIGENCIA_MS.
export const VIGENCIA_MS = 10000;

export const leerResumen = (puente) => Promise.allSettled([(async () => puente.GetPrinterConfig())(),
  (async () => puente.ObtenerDetalleCierre())()]);

let adelanto = null;

export function adelantarResumen(puente) {
  const a = { momento: Date.now(), leido: null };
  adelanto = a;
  leerResumen(puente).then((r) => { a.leido = r; });
}

// The reads sent ahead, once, when they have answered, the summary came
// back and they are recent; otherwise null.
export function tomarAdelanto() {
  const a = adelanto;
  adelanto = null;
  if (!a?.leido || Date.now() - a.momento > VIGENCIA_MS || a.leido[1].status !== 'fulfilled') return null;
  return a.leido;
}
