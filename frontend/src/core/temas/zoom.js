// The page's zoom. The appearance screen announces a saved zoom so the
// main screen holds the same value it shows.

export const EVENTO_ZOOM = 'tarvo_pos_zoom_cambiado';

export function aplicarZoom(zoom, doc = document) {
  doc.body.style.zoom = String(zoom / 100);
}

export function anunciarZoom(zoom, win = window) {
  aplicarZoom(zoom, win.document);
  win.dispatchEvent(new CustomEvent(EVENTO_ZOOM, { detail: zoom }));
}
