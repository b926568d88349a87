// The "Impresoras" section of the administration window: the printer
// choice, the ticket format editor and, from the registry, the station
// settings. It owns the state both tabs share (the printer settings and
// the station list) and its own toasts.
import { useCallback, useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useOperacion } from '../core/puente/useOperacion.js';
import { useEnExclusiva } from '../core/comun/useEnExclusiva.js';
import { useToasts } from '../core/toasts/useToasts.js';
import ListaToasts from '../core/toasts/ListaToasts.jsx';
import PestanaImpresorasSistema from './PestanaImpresorasSistema.jsx';
import EditorFormato from './EditorFormato.jsx';
import BotonPestana from './BotonPestana.jsx';
import { ESTADO_INICIAL, aConfig, desdeConfig, principalDe } from './estadoImpresoras.js';

export const DURACION_ERROR_PRUEBA_MS = 5000;

const mensaje = (e, defecto) => e?.message || defecto;

// `pestanasDe(pantalla)`: the tabs other subsystems add to a screen; the
// station settings come as the tab "estaciones" of "impresoras".
export default function PantallaImpresoras({ pestanasDe }) {
  const puente = usePuenteApp();
  const { toasts, showToast, updateToast, dismiss } = useToasts();
  const [pestana, setPestana] = useState('seleccionar');
  const [modo, setModo] = useState(null);
  const [v, setV] = useState(ESTADO_INICIAL);
  // Nothing is editable before the first read settles, so a late read never
  // undoes a choice.
  const [leido, setLeido] = useState(false);
  const [instaladas, setInstaladas] = useState([]);
  const [estaciones, setEstaciones] = useState([]);
  const [cargandoEstaciones, setCargandoEstaciones] = useState(false);
  const guardado = useOperacion('SavePrinterConfig');
  const prueba = useEnExclusiva();

  // A wrapper that is missing or throws counts as a failed call.
  const llamarOp = useCallback((op, ...args) => Promise.resolve().then(() => puente[op](...args)), [puente]);

  const cargarEstaciones = useCallback(async () => {
    setCargandoEstaciones(true);
    try {
      const lista = await llamarOp('GetEstacionesImpresion');
      setEstaciones(Array.isArray(lista) ? lista : []);
    } catch (e) {
      console.error('Error cargando estaciones:', e);
    } finally {
      setCargandoEstaciones(false);
    }
  }, [llamarOp]);

  useEffect(() => {
    let vivo = true;
    llamarOp('ObtenerImpresoras')
      .then((lista) => { if (vivo && Array.isArray(lista)) setInstaladas(lista); })
      .catch((e) => console.error('Error cargando impresoras:', e));
    cargarEstaciones();
    llamarOp('GetPrinterConfig')
      .then((c) => { if (vivo && c) setV(desdeConfig(c)); })
      .catch((e) => console.error('Error cargando configuración de impresora:', e))
      .finally(() => { if (vivo) setLeido(true); });
    return () => { vivo = false; };
  }, [llamarOp, cargarEstaciones]);

  const poner = useCallback((campo) => (valor) => setV((prev) => ({ ...prev, [campo]: valor })), []);
  const principal = principalDe(estaciones);
  const estacion = principal?.nombre || '';

  // Choosing the kitchen printer moves the principal station onto it at once.
  const elegirCocina = async (nombre) => {
    poner('impresoraCocina')(nombre);
    if (!nombre || !principal) return;
    const registro = { ...principal, impresora: nombre, tipo_impresora: principal.tipo_impresora === 'pantalla' ? 'windows' : principal.tipo_impresora };
    try {
      await llamarOp('SaveEstacionImpresion', registro);
      showToast(`Estación "${principal.nombre}" guardada`, 'success');
      cargarEstaciones();
    } catch (e) {
      showToast(`Error al guardar estación: ${mensaje(e, 'error desconocido')}`, 'error');
    }
  };

  const guardar = async () => {
    const enCocina = modo === 'cocina';
    const tamanoCocina = v.tamanoCocina;
    const r = await guardado.ejecutar(aConfig(v));
    if (r.ocupada) return;
    if (!r.ok) {
      showToast(`Error al guardar: ${mensaje(r.error, 'error desconocido')}`, 'error');
      return;
    }
    if (enCocina) setEstaciones((lista) => lista.map((e) => (e.es_principal ? { ...e, tamano_fuente: tamanoCocina } : e)));
    showToast('Configuración de impresora guardada', 'success');
    cargarEstaciones();
  };

  const probar = () => {
    const impresora = modo === 'cocina' ? v.impresoraCocina : v.impresoraRecibo;
    if (!impresora) {
      showToast('Selecciona una impresora primero', 'error');
      return;
    }
    prueba.enExclusiva(async () => {
      const id = showToast('Enviando página de prueba...', 'loading');
      try {
        await llamarOp('TestImpresora', impresora);
        dismiss(id);
        showToast(`Página de prueba enviada a "${impresora}"`, 'success');
      } catch (e) {
        dismiss(id);
        showToast(`Error: ${mensaje(e, 'impresora no disponible')}`, 'error', DURACION_ERROR_PRUEBA_MS);
      }
    });
  };

  const revertir = async () => {
    try {
      const leidos = desdeConfig(await llamarOp('GetPrinterConfig'));
      setV((prev) => ({ ...prev, cabecera: leidos.cabecera, pie: leidos.pie, margenes: leidos.margenes }));
      showToast('Cambios revertidos', 'info');
    } catch (e) {
      showToast(`Error al revertir: ${mensaje(e, 'error desconocido')}`, 'error');
    }
  };

  const irAEstaciones = () => {
    setPestana('estaciones');
    cargarEstaciones();
  };

  const Estaciones = pestanasDe?.('impresoras').find((p) => p.id === 'estaciones')?.Componente;

  return (
    <section className="space-y-4 p-5" aria-labelledby="impresoras-titulo">
      <header>
        <h2 id="impresoras-titulo" className="text-xl font-bold">Opciones de impresión</h2>
        <p className="text-sm text-suave">Configura impresoras de recibos, créditos y estaciones de comandas (Cocina, Barra, etc.).</p>
      </header>

      <div role="tablist" aria-label="Opciones de impresión" className="flex gap-1 border-b border-borde">
        <BotonPestana activa={pestana === 'seleccionar'} onClick={() => setPestana('seleccionar')}>Impresoras del Sistema</BotonPestana>
        <BotonPestana activa={pestana === 'estaciones'} onClick={irAEstaciones}>
          Estaciones de Impresión
          {estaciones.length > 0 && (
            <span data-testid="insignia-estaciones" className="rounded-full bg-indigo-600 px-2 py-0.5 text-xs text-white">{estaciones.length}</span>
          )}
        </BotonPestana>
      </div>

      {pestana === 'seleccionar' && !leido && <p className="text-sm text-suave">Cargando configuración...</p>}
      {pestana === 'seleccionar' && leido && !modo && (
        <PestanaImpresorasSistema
          v={v}
          poner={poner}
          instaladas={instaladas}
          estacion={estacion}
          onElegirCocina={elegirCocina}
          onEditor={setModo}
          onIrAEstaciones={irAEstaciones}
          onGuardar={guardar}
          guardando={guardado.pendiente}
        />
      )}
      {pestana === 'seleccionar' && leido && modo && (
        <EditorFormato
          v={v}
          poner={poner}
          modo={modo}
          estacion={estacion}
          onVolver={() => setModo(null)}
          onProbar={probar}
          probando={prueba.ocupado}
          onRevertir={revertir}
          onGuardar={guardar}
          guardando={guardado.pendiente}
        />
      )}
      {pestana === 'estaciones' && Estaciones && (
        <Estaciones
          estaciones={estaciones}
          setEstaciones={setEstaciones}
          cargarEstaciones={cargarEstaciones}
          cargandoEstaciones={cargandoEstaciones}
          impresoras={instaladas}
          configuracion={v}
          setImpresoraCocina={poner('impresoraCocina')}
          showToast={showToast}
          updateToast={updateToast}
          dismiss={dismiss}
        />
      )}
      {createPortal(<ListaToasts toasts={toasts} onDismiss={dismiss} />, document.body)}
    </section>
  );
}
