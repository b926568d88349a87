// The appearance screen of the administration window.
import { useEffect, useState } from 'react';
import { Minus, Plus } from 'lucide-react';
import { useAjustes } from '../ajustes/ProveedorAjustes.jsx';
import { useOperacion } from '../puente/useOperacion.js';
import { aplicarTema, TEMAS } from './temas.js';
import { anunciarDiseno, leerDiseno, MODOS_INTERFAZ } from './diseno.js';
import { anunciarZoom } from './zoom.js';
import Interruptor from '../campos/Interruptor.jsx';

const ORDEN_TEMAS = ['oscuro', 'claro', 'atenuado', 'alto_contraste', 'gris', 'noche'];
const ZOOMS = Array.from({ length: 11 }, (_, i) => 50 + i * 10);
const IDIOMAS = [{ id: 'es', nombre: 'Español (Latinoamérica)' }, { id: 'en', nombre: 'Inglés (US)' }];
const entre1y20 = (n) => Math.min(20, Math.max(1, n));

function valoresIniciales(c) {
  return {
    tema: c?.esquema_colores || 'oscuro',
    diseno: c?.diseno || leerDiseno(),
    idioma: c?.idioma || 'es',
    filas: c?.filas_cuadricula || 5,
    columnas: c?.columnas_cuadricula || 5,
    teclado: c?.teclado_virtual || false,
    zoom: c?.zoom || 100,
  };
}

const claseCampo = 'min-h-11 w-full rounded-xl bg-pozo px-3 py-2.5 text-texto focus:border-indigo-500 focus:outline-none';

function Contador({ nombre, valor, onCambio }) {
  return (
    <div className="flex items-center gap-2">
      <span className="w-20 text-sm text-suave">{nombre}</span>
      <button type="button" aria-label={`Menos ${nombre.toLowerCase()}`} onClick={() => onCambio(entre1y20(valor - 1))} className="btn-tactile rounded-lg border border-borde bg-elevado p-2 hover:bg-pozo">
        <Minus size={16} />
      </button>
      <output aria-label={nombre} className="w-10 text-center text-lg font-bold tabular-nums">{valor}</output>
      <button type="button" aria-label={`Más ${nombre.toLowerCase()}`} onClick={() => onCambio(entre1y20(valor + 1))} className="btn-tactile rounded-lg border border-borde bg-elevado p-2 hover:bg-pozo">
        <Plus size={16} />
      </button>
    </div>
  );
}

function Campo({ etiqueta, pista, id, children }) {
  return (
    <div className="space-y-1.5">
      <label htmlFor={id} className="block text-sm font-semibold">{etiqueta}</label>
      {pista && <p className="text-xs text-suave">{pista}</p>}
      {children}
    </div>
  );
}

export default function PantallaApariencia() {
  const { actuales } = useAjustes();
  const guardado = useOperacion('SaveConfigApariencia');
  const [v, setV] = useState(null);
  const [resultado, setResultado] = useState(null);

  useEffect(() => {
    let vivo = true;
    actuales()
      .catch((e) => { console.error('Error al cargar apariencia:', e); return null; })
      .then((c) => {
        if (!vivo) return;
        const iniciales = valoresIniciales(c);
        aplicarTema(iniciales.tema);
        setV(iniciales);
      });
    return () => { vivo = false; };
  }, [actuales]);

  if (!v) return <p className="p-6 text-suave">Cargando configuración...</p>;
  const poner = (campo) => (valor) => setV((prev) => ({ ...prev, [campo]: valor }));

  const guardar = async () => {
    setResultado(null);
    const r = await guardado.ejecutar(v.idioma, v.tema, v.diseno, v.filas, v.columnas, v.teclado, v.zoom);
    if (r.ok) {
      anunciarDiseno(v.diseno);
      anunciarZoom(v.zoom);
      aplicarTema(v.tema);
      setResultado({ ok: true, texto: 'Apariencia guardada y aplicada correctamente.' });
    } else if (!r.ocupada) {
      setResultado({ ok: false, texto: r.error?.message || 'Error al guardar.' });
    }
  };

  return (
    <section className="mx-auto max-w-2xl space-y-6 p-6" aria-labelledby="apariencia-titulo">
      <header>
        <h2 id="apariencia-titulo" className="text-xl font-bold">Estilo de la aplicación</h2>
        <p className="text-sm text-suave">Configura la interfaz, colores y distribución del punto de venta.</p>
      </header>

      <div className="grid gap-5 sm:grid-cols-2">
        <Campo etiqueta="Idioma" id="ap-idioma">
          <select id="ap-idioma" className={claseCampo} value={v.idioma} onChange={(e) => poner('idioma')(e.target.value)}>
            {IDIOMAS.map((i) => <option key={i.id} value={i.id}>{i.nombre}</option>)}
          </select>
        </Campo>
        <Campo etiqueta="Esquema de colores" id="ap-tema">
          <select
            id="ap-tema"
            className={claseCampo}
            value={v.tema}
            onChange={(e) => { poner('tema')(e.target.value); aplicarTema(e.target.value); }}
          >
            {ORDEN_TEMAS.map((id) => <option key={id} value={id}>{TEMAS.find((t) => t.id === id).nombrePantalla}</option>)}
          </select>
        </Campo>
      </div>

      <Campo etiqueta="Modo de interfaz" pista="Selecciona el diseño principal de la caja registradora." id="ap-modo">
        <select id="ap-modo" className={claseCampo} value={v.diseno} onChange={(e) => poner('diseno')(e.target.value)}>
          {MODOS_INTERFAZ.map((m) => <option key={m.id} value={m.id}>{m.nombre}</option>)}
        </select>
      </Campo>

      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold">Número de filas / columnas</legend>
        <div className="flex flex-wrap gap-6">
          <Contador nombre="Filas" valor={v.filas} onCambio={poner('filas')} />
          <Contador nombre="Columnas" valor={v.columnas} onCambio={poner('columnas')} />
        </div>
      </fieldset>

      <div className="rounded-xl border border-borde bg-pozo px-4 py-1">
        <Interruptor etiqueta="Habilitar teclado virtual" activo={v.teclado} onCambio={poner('teclado')} />
      </div>

      <Campo etiqueta="Zoom" id="ap-zoom">
        <select id="ap-zoom" className={claseCampo} value={v.zoom} onChange={(e) => poner('zoom')(Number(e.target.value))}>
          {ZOOMS.map((z) => <option key={z} value={z}>{z}%</option>)}
        </select>
      </Campo>

      <div className="flex items-center justify-end gap-4">
        {resultado && (
          <p role={resultado.ok ? 'status' : 'alert'} className={`text-sm font-semibold ${resultado.ok ? 'text-emerald-400' : 'text-red-400'}`}>
            {resultado.texto}
          </p>
        )}
        <button
          type="button"
          onClick={guardar}
          disabled={guardado.pendiente}
          className="btn-tactile rounded-xl bg-indigo-600 px-5 py-2.5 font-semibold text-white hover:bg-indigo-500 disabled:opacity-60"
        >
          {guardado.pendiente ? 'Guardando...' : 'Guardar Cambios'}
        </button>
      </div>
    </section>
  );
}
