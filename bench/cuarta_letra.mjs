// One more character in a search field: from the input event to the next
// frame after the repaint, timed in the page. Shared by the page benches.
export const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Types "mar" then times the fourth letter, `vueltas` times; the median.
export async function medirCuartaLetra(pagina, campo, vueltas) {
  const tiempos = [];
  for (let i = 0; i < vueltas; i++) {
    await campo.fill('mar');
    await pagina.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await campo.focus();
    tiempos.push(await pagina.evaluate(() => new Promise((resolver) => {
      const el = document.activeElement;
      const t0 = performance.now();
      el.addEventListener('input', () => {
        requestAnimationFrame(() => setTimeout(() => resolver(performance.now() - t0), 0));
      }, { once: true });
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(el, 'mart');
      el.dispatchEvent(new Event('input', { bubbles: true }));
    })));
  }
  return mediana(tiempos);
}
