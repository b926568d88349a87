// The bridge's first ask and the first screen's reads, sent by the document
// itself while the page's scripts still load (the build writes this function
// into the document as an inline script, so it uses nothing from outside).
// conectarPuente takes the answers up, each once, instead of asking again.
// The secret is looked for where leerSecreto (conexion.js) looks, in its order.
export function adelantarDesdeDocumento(win, lecturas) {
  let secreto = win.__TARVO_PUENTE__?.secreto || new URLSearchParams((win.location.hash || '').replace(/^#/, '')).get('secreto');
  if (!secreto) {
    try { secreto = win.sessionStorage.getItem('tarvo_pos_puente_secreto'); } catch { secreto = null; }
  }
  if (!secreto || !win.fetch) return;
  const pedir = (ruta, opciones) => {
    const resp = win.fetch(ruta, opciones);
    resp.catch(() => {});
    return { ruta, cuerpo: opciones.body, resp };
  };
  const pedidas = [pedir('/api/operaciones', { headers: { 'X-Tarvo-Secreto': secreto } })];
  for (const [op, args] of lecturas) {
    pedidas.push(pedir(`/api/${op}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tarvo-Secreto': secreto },
      body: JSON.stringify(args),
    }));
  }
  win.__TARVO_ADELANTO__ = { secreto, pedidas };
}

// A fetch that answers each request the document already sent with its
// answer, once; any other request (or one sent under another secret) goes out.
export function conAdelanto(win, secreto, fetchFn) {
  const adelanto = win.__TARVO_ADELANTO__;
  delete win.__TARVO_ADELANTO__;
  if (!adelanto || adelanto.secreto !== secreto) return fetchFn;
  const pedidas = [...adelanto.pedidas];
  return (ruta, opciones = {}) => {
    const i = pedidas.findIndex((p) => p.ruta === ruta && p.cuerpo === opciones.body);
    if (i < 0) return fetchFn(ruta, opciones);
    return pedidas.splice(i, 1)[0].resp;
  };
}
