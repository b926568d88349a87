// "Finalizar Día": what the till took since the last Z report, the X reading
// and the Z closing in dollars, bolívares or both, and the stored Z reports
// with their reprint.
import { useCallback, useEffect, useRef, useState } from 'react';
import { RefreshCw, ShieldCheck } from 'lucide-react';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useOperacion } from '../core/puente/useOperacion.js';
import { textoDeError } from '../core/texto/texto.js';
import { trasPintar } from '../core/comun/trasPintar.js';
import { solicitarAprobacionGerente } from '../core/aprobacion/solicitarAprobacionGerente.js';
import { useAlcanceNube } from '../core/nube/alcanceNube.js';
import AvisoNube from '../core/nube/AvisoNube.jsx';
import ColumnaInforme from './finalizar/ColumnaInforme.jsx';
import ColumnaTotales from './finalizar/ColumnaTotales.jsx';
import DialogoAccion from './finalizar/DialogoAccion.jsx';
import HistorialZ from './finalizar/HistorialZ.jsx';
import { DETALLE_VACIO, MODOS, etiquetaModo, normalizarDetalle } from './finalizar/resumen.js';
import { leerResumen, tomarAdelanto } from './finalizar/lecturaResumen.js';

// A Z closes the till's day for good: a manager approves it, as a void.
export const DESCRIPCION_Z = 'procesar el Cierre Z (cierre definitivo del día)';

export const TEXTO_NUBE_CIERRE = 'Sin conexión con la nube: el resumen y los informes X y Z son de esta caja y se guardan aquí.';

const PESTANAS = [['finalizar', 'Cerrar Registro'], ['historial', 'Historial de Informes']];

const pintada = () => new Promise((listo) => { trasPintar(listo); });

// The receipt currency of the printer settings, when it is one of the modes.
function modoDe(pc) {
  if (pc?.status !== 'fulfilled') return null;
  const m = String(pc.value?.recibo_moneda ?? '').toLowerCase();
  return MODOS.includes(m) ? m : null;
}

export default function FinalizarDia({ mostrarAviso = () => {} }) {
  const puente = usePuenteApp();
  // What the side menu read ahead is shown until the screen's own first reads
  // answer. Those go out as the screen is first drawn, so that they travel
  // while it mounts; with a summary already shown, only once it is painted.
  const adelanto = useRef(undefined);
  const primeraLectura = useRef(undefined);
  if (primeraLectura.current === undefined) {
    adelanto.current = tomarAdelanto();
    primeraLectura.current = adelanto.current ? pintada().then(() => leerResumen(puente)) : leerResumen(puente);
  }
  const [detalle, setDetalle] = useState(() => (adelanto.current ? normalizarDetalle(adelanto.current[1].value) : DETALLE_VACIO));
  const [cargando, setCargando] = useState(true);
  const [pestana, setPestana] = useState('finalizar');
  const [modo, setModo] = useState(() => modoDe(adelanto.current?.[0]) ?? 'ambos');
  const [accion, setAccion] = useState(null);
  const [historial, setHistorial] = useState([]);
  const [cargandoHistorial, setCargandoHistorial] = useState(false);
  const [reimprimiendo, setReimprimiendo] = useState(null);
  const opX = useOperacion('ImprimirReporteX');
  const opZ = useOperacion('ProcesarCierreZ');
  const opReimprimir = useOperacion('ReimprimirReporteZ');
  const nube = useAlcanceNube();

  const cargar = useCallback(async () => {
    setCargando(true);
    const enCurso = primeraLectura.current;
    primeraLectura.current = null;
    if (!(enCurso && adelanto.current)) setDetalle(DETALLE_VACIO);
    // Applied together: the summary never shows in a mode the printer
    // settings are about to change.
    const [pc, d] = await (enCurso ?? leerResumen(puente));
    const m = modoDe(pc);
    if (m) setModo(m); // else the mode stays
    try {
      if (d.status === 'rejected') throw d.reason;
      setDetalle(normalizarDetalle(d.value));
    } catch (e) {
      console.error('Error cargando cierre:', e);
    }
    setCargando(false);
  }, [puente]);

  const cargarHistorial = useCallback(async () => {
    setCargandoHistorial(true);
    try {
      const h = await puente.ObtenerHistorialCierresZ();
      setHistorial(Array.isArray(h) ? h : []);
    } catch (e) {
      console.error('Error cargando historial Z:', e);
      setHistorial([]);
    }
    setCargandoHistorial(false);
  }, [puente]);

  useEffect(() => {
    if (pestana === 'finalizar') cargar();
    else cargarHistorial();
  }, [pestana, cargar, cargarHistorial]);

  const op = accion === 'Z' ? opZ : opX;
  const confirmar = async () => {
    if (!accion) return;
    // A refused or cancelled approval never settles: nothing is closed. The
    // back end checks the approval again before it closes anything.
    const r = accion === 'Z'
      ? await op.ejecutar({}, modo, await solicitarAprobacionGerente(DESCRIPCION_Z))
      : await op.ejecutar({}, modo);
    if (r.ocupada) return;
    if (!r.ok) {
      mostrarAviso(false, `Error al procesar: ${textoDeError(r.error, String(r.error))}`);
      return;
    }
    if (accion === 'X') {
      mostrarAviso(true, `Reporte X enviado a la impresora en ${etiquetaModo(modo)}.`);
      setAccion(null);
      return;
    }
    // The cashier stays signed in and sees the notice; the screen reads the
    // new, empty period with the next report number.
    mostrarAviso(true, `Cierre Z procesado exitosamente en ${etiquetaModo(modo)}.`);
    setAccion(null);
    cargar();
  };

  const reimprimir = async (id) => {
    setReimprimiendo(id);
    const r = await opReimprimir.ejecutar(id, modo);
    setReimprimiendo(null);
    if (r.ocupada) return;
    if (r.ok) mostrarAviso(true, 'Reporte Z enviado a la impresora.');
    else mostrarAviso(false, `Error reimprimiendo: ${textoDeError(r.error, String(r.error))}`);
  };

  return (
    <section aria-labelledby="titulo-finalizar" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 id="titulo-finalizar" className="flex items-center gap-2 text-2xl font-bold">
            <ShieldCheck size={24} aria-hidden="true" /> Finalizar Día
          </h2>
          <p className="text-sm text-slate-400">Arqueo de caja X y Z: todos los métodos de pago (incluyendo crédito), descuentos y devoluciones.</p>
        </div>
        <button type="button" onClick={() => cargar()} disabled={cargando} className="flex min-h-11 items-center gap-2 rounded-lg bg-slate-700 px-4 font-semibold">
          <RefreshCw size={16} className={cargando ? 'animate-spin' : ''} aria-hidden="true" /> Actualizar
        </button>
      </header>
      <AvisoNube alcance={nube} texto={TEXTO_NUBE_CIERRE} />
      <div role="tablist" className="flex gap-2 border-b border-slate-700">
        {PESTANAS.map(([id, etiqueta]) => (
          <button key={id} type="button" role="tab" aria-selected={pestana === id} onClick={() => setPestana(id)}
            data-tour={id === 'historial' ? 'cierres-historial' : undefined}
            className={`min-h-11 px-4 font-semibold ${pestana === id ? 'border-b-2 border-blue-500 text-blue-400' : 'text-slate-400'}`}>
            {etiqueta}
          </button>
        ))}
      </div>
      {pestana === 'finalizar' ? (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-12">
          <ColumnaInforme detalle={detalle} modo={modo} onModo={setModo} onAccion={setAccion} />
          <ColumnaTotales detalle={detalle} modo={modo} />
        </div>
      ) : (
        <HistorialZ lista={historial} cargando={cargandoHistorial} reimprimiendo={reimprimiendo}
          onActualizar={cargarHistorial} onReimprimir={reimprimir} />
      )}
      {accion && (
        <DialogoAccion accion={accion} detalle={detalle} modo={modo} onModo={setModo} ocupado={op.pendiente}
          onConfirmar={confirmar} onCancelar={() => setAccion(null)} />
      )}
    </section>
  );
}
