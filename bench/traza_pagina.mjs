// Where a page's main thread spends its time during one step: a Chrome trace
// and a CPU profile taken over the step, summed between two marks the page
// sets with performance.mark(). Printed as the heaviest trace events (the
// browser's own work: style, layout, paint, parsing) and the heaviest script
// functions by their own time.
const CATEGORIAS = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8', 'blink'];

// `paso()` runs the step; `desde`/`hasta` name the marks. Returns the lines.
export async function trazarPaso(contexto, pagina, paso, { desde, hasta, primeros = 12 }) {
  const cdp = await contexto.newCDPSession(pagina);
  const eventos = [];
  cdp.on('Tracing.dataCollected', (e) => eventos.push(...e.value));
  const completa = new Promise((listo) => cdp.once('Tracing.tracingComplete', listo));
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents', traceConfig: { includedCategories: CATEGORIAS } });
  await cdp.send('Profiler.start');
  await paso();
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.send('Tracing.end');
  await completa;
  await cdp.detach();

  const marca = (nombre) => eventos.filter((e) => e.name === nombre && e.cat.includes('user_timing')).at(-1);
  const a = marca(desde);
  const b = marca(hasta);
  if (!a || !b) return [`traza: faltan las marcas ${desde} / ${hasta}`];
  const principal = eventos.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && e.pid === a.pid && e.tid === a.tid)
    ?? a;
  const enVentana = (e) => e.pid === principal.pid && e.tid === principal.tid && e.ph === 'X' && e.ts >= a.ts && e.ts + (e.dur ?? 0) <= b.ts;
  // Own time of each event: its length less its children's on the same thread.
  const hilo = eventos.filter(enVentana).sort((x, y) => x.ts - y.ts || y.dur - x.dur);
  const propio = new Map();
  const abiertos = [];
  // Text decoded where a body's load ends: DevTools' own copy of the body
  // (the page's read decodes as the bytes come).
  let decodificadoAlFinal = 0;
  for (const e of hilo) {
    while (abiertos.length && abiertos.at(-1).fin <= e.ts) abiertos.pop();
    const padre = abiertos.at(-1);
    if (e.name === 'TextResourceDecoder::Decode' && abiertos.some((x) => x.nombre === 'ResponseBodyLoader::DidFinishLoadingBody')) decodificadoAlFinal += e.dur;
    if (padre) propio.set(padre.nombre, (propio.get(padre.nombre) ?? 0) - e.dur);
    propio.set(e.name, (propio.get(e.name) ?? 0) + e.dur);
    abiertos.push({ nombre: e.name, fin: e.ts + e.dur });
  }
  const ms = (us) => (us / 1000).toFixed(1);
  const lineas = [`traza de ${desde} a ${hasta}: ${ms(b.ts - a.ts)} ms; tiempo propio del hilo principal por evento:`];
  for (const [nombre, us] of [...propio].sort((x, y) => y[1] - x[1]).slice(0, primeros)) lineas.push(`  ${ms(us).padStart(8)} ms  ${nombre}`);
  lineas.push(`  de ello, texto decodificado al terminar de cargar un cuerpo: ${ms(decodificadoAlFinal)} ms`);

  // The profile's samples between the marks, by function (own time).
  const nodos = new Map(profile.nodes.map((n) => [n.id, n]));
  let t = profile.startTime;
  const porFuncion = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const delta = profile.timeDeltas[i];
    t += delta;
    if (t < a.ts || t > b.ts) continue;
    const f = nodos.get(profile.samples[i]).callFrame;
    const clave = `${f.functionName || '(anónima)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    porFuncion.set(clave, (porFuncion.get(clave) ?? 0) + (profile.timeDeltas[i + 1] ?? delta));
  }
  lineas.push('  funciones por tiempo propio:');
  for (const [clave, us] of [...porFuncion].sort((x, y) => y[1] - x[1]).slice(0, primeros)) lineas.push(`  ${ms(us).padStart(8)} ms  ${clave}`);
  return lineas;
}
