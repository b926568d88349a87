// How wide an element's vertical scroll bar is drawn: 0 where bars are hidden
// or laid over the content, and for no element.
export function anchoBarra(el) {
  if (!el) return 0;
  const estilo = getComputedStyle(el);
  const bordes = (parseFloat(estilo.borderLeftWidth) || 0) + (parseFloat(estilo.borderRightWidth) || 0);
  return Math.max(0, el.offsetWidth - el.clientWidth - bordes);
}
