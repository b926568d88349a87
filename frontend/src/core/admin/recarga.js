// A whole-page reload, kept apart so screens can be tested without one.
export function recargarPagina() {
  window.location.reload();
}
