// The tab "Estaciones de Impresión" of the printer settings: the station
// cards, the product overrides and the new-station dialog. The station list
// itself belongs to the printer screen, which shows its count on the tab.
import { Loader2, Plus, Printer, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { confirmarAccion } from '../../core/dialogos/confirmar.js';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import DialogoNuevaEstacion from './DialogoNuevaEstacion.jsx';
import PanelOverrides from './PanelOverrides.jsx';
import TarjetaEstacion from './TarjetaEstacion.jsx';
import { estacionEfectiva, antesDePrueba, moverCategoria, saleAPantalla, sinPrefijo, textoPantallasDetectadas } from './reglas.js';

export const DURACION_CORTA_MS = 1500;
export const DURACION_CATEGORIA_MS = 2000;
export const DURACION_PANTALLAS_MS = 2200;
export const DURACION_ERROR_PRUEBA_MS = 5000;

const mensajeDe = (e) => (typeof e === 'string' ? e : e?.message) || String(e);
const lista = (v) => (Array.isArray(v) ? v : []);
const nuevaVacia = (salida, copias) => ({ nombre: '', salida, papel: '80mm', copias });

// Without a host (alone, or in its own tests) the tab keeps the list itself.
function useListaEstaciones(externa, setExterna) {
  const [propia, setPropia] = useState([]);
  return setExterna ? [lista(externa), setExterna] : [propia, setPropia];
}

export default function PestanaEstaciones({
  estaciones: estacionesHost, setEstaciones: setEstacionesHost, impresoras = [], configuracion,
  setImpresoraCocina, showToast = () => {}, dismiss = () => {},
}) {
  const puente = usePuenteApp();
  const [estaciones, setEstaciones] = useListaEstaciones(estacionesHost, setEstacionesHost);
  const [categorias, setCategorias] = useState([]);
  const [pantallas, setPantallas] = useState([]);
  const [productos, setProductos] = useState([]);
  const [cargando, setCargando] = useState(true);
  const [buscando, setBuscando] = useState(false);
  const [probando, setProbando] = useState(null);
  const [guardando, setGuardando] = useState(null);
  const [nueva, setNueva] = useState(null);
  const [creando, setCreando] = useState(false);
  const [overrides, setOverrides] = useState(false);
  const [filtro, setFiltro] = useState('');
  // Writes in flight, by key: a second click while one runs sends nothing.
  const enCurso = useRef(new Set());
  const instaladas = lista(impresoras);

  const llamar = useCallback((op, ...args) => Promise.resolve().then(() => puente[op](...args)), [puente]);
  const unaVez = async (clave, trabajo) => {
    if (enCurso.current.has(clave)) return;
    enCurso.current.add(clave);
    try { await trabajo(); } finally { enCurso.current.delete(clave); }
  };

  const cargar = useCallback(async () => {
    setCargando(true);
    try {
      const [est, cats, pants] = await Promise.all([
        llamar('GetEstacionesImpresion'),
        llamar('GetCategoriasParaEstaciones'),
        llamar('GetPantallasDigitales').catch(() => []),
      ]);
      setEstaciones(lista(est));
      setCategorias(lista(cats));
      setPantallas(lista(pants));
    } catch (e) {
      console.error('Error cargando estaciones:', e);
    } finally {
      setCargando(false);
    }
  }, [llamar, setEstaciones]);

  useEffect(() => { cargar(); }, [cargar]);

  useEffect(() => {
    if (!overrides) return undefined;
    let vivo = true;
    llamar('GetProductosParaEstaciones', filtro)
      .then((p) => { if (vivo) setProductos(lista(p)); })
      .catch((e) => console.error('Error cargando productos:', e));
    return () => { vivo = false; };
  }, [overrides, filtro, llamar]);

  const buscarPantallas = async (conAviso) => {
    setBuscando(true);
    try {
      const p = lista(await llamar('GetPantallasDigitales'));
      setPantallas(p);
      if (conAviso) showToast(textoPantallasDetectadas(p.length), p.length ? 'success' : 'info', DURACION_PANTALLAS_MS);
    } catch (e) {
      if (conAviso) showToast('No se pudo consultar las pantallas en la nube', 'error');
    } finally {
      setBuscando(false);
    }
  };

  const cambiar = (est) => setEstaciones((l) => l.map((e) => (e.id === est.id ? est : e)));

  const guardar = (est) => {
    if (!String(est.nombre ?? '').trim()) {
      showToast('El nombre de la estación no puede estar vacío', 'error');
      return undefined;
    }
    return unaVez(`guardar:${est.id}`, async () => {
      setGuardando(est.id);
      try {
        await llamar('SaveEstacionImpresion', est);
        showToast(`Estación "${est.nombre}" guardada`, 'success');
        await cargar();
        if (est.es_principal) setImpresoraCocina?.(est.impresora);
      } catch (e) {
        showToast(`Error al guardar estación: ${mensajeDe(e)}`, 'error');
      } finally {
        setGuardando(null);
      }
    });
  };

  const abrirNueva = () => {
    const copias = Number(configuracion?.copiasCocina) > 0 ? Number(configuracion.copiasCocina) : 1;
    setNueva(nuevaVacia(instaladas[0] || '', copias));
    buscarPantallas(false);
  };

  const crear = () => {
    const nombre = nueva.nombre.trim();
    if (!nombre) {
      showToast('Ingresa un nombre para la estación (Ej: Parrilla, Pizza, Almacén Insumos...)', 'error');
      return undefined;
    }
    return unaVez('crear', async () => {
      setCreando(true);
      const registro = {
        id: '', nombre, impresora: nueva.salida,
        tipo_impresora: nueva.salida.startsWith('pantalla:') ? 'pantalla' : 'windows',
        papel: nueva.papel || '80mm', tamano_fuente: 100, copias: nueva.copias || 1,
        es_principal: estaciones.length === 0, activa: true, categorias_ids: [],
      };
      try {
        await llamar('SaveEstacionImpresion', registro);
        showToast(`Estación "${nombre}" creada exitosamente`, 'success');
        setNueva(null);
        await cargar();
      } catch (e) {
        showToast(`Error al crear estación: ${mensajeDe(e)}`, 'error');
      } finally {
        setCreando(false);
      }
    });
  };

  const eliminar = async (est) => {
    if (est.es_principal) {
      showToast('No se puede eliminar la estación principal', 'error');
      return;
    }
    const si = await confirmarAccion({
      titulo: 'Eliminar Estación',
      mensaje: `¿Estás seguro de eliminar la estación "${est.nombre}"?\n\nSus productos se imprimirán en la estación principal.`,
      textoConfirmar: 'Eliminar',
      textoCancelar: 'Cancelar',
      tipo: 'peligro',
    });
    if (!si) return;
    await unaVez(`eliminar:${est.id}`, async () => {
      try {
        await llamar('DeleteEstacionImpresion', est.id);
        showToast(`Estación "${est.nombre}" eliminada`, 'info');
        await cargar();
      } catch (e) {
        showToast(`Error al eliminar estación: ${mensajeDe(e)}`, 'error');
      }
    });
  };

  const rutear = (est, cat) => unaVez(`categoria:${cat.id}`, async () => {
    const destino = cat.estacion_id === est.id ? '' : est.id;
    try {
      await llamar('AsignarEstacionACategoria', cat.id, destino);
      const r = moverCategoria(estaciones, categorias, cat.id, destino);
      setEstaciones(r.estaciones);
      setCategorias(r.categorias);
      showToast('Categoría reasignada', 'success', DURACION_CORTA_MS);
    } catch (e) {
      showToast(`Error al asignar categoría: ${mensajeDe(e)}`, 'error');
      cargar();
    }
  });

  const separar = (cat) => unaVez(`separa:${cat.id}`, async () => {
    const separa = !cat.separa_comanda;
    try {
      await llamar('SetCategoriaSeparaComanda', cat.id, separa);
      setCategorias((l) => l.map((c) => (c.id === cat.id ? { ...c, separa_comanda: separa } : c)));
      showToast(separa ? 'Categoría configurada con comanda propia' : 'Categoría configurada como acompañante', 'success', DURACION_CATEGORIA_MS);
    } catch (e) {
      showToast(`Error al actualizar categoría: ${mensajeDe(e)}`, 'error');
    }
  });

  const probar = (est) => {
    if (!est.impresora) {
      showToast(`Selecciona una salida para "${est.nombre}" primero`, 'error');
      return undefined;
    }
    return unaVez(`probar:${est.id}`, async () => {
      const pantalla = saleAPantalla(est);
      setProbando(est.id);
      const aviso = showToast(pantalla ? `Enviando comanda de prueba a "${est.nombre}"...` : `Enviando prueba a "${est.nombre}"...`, 'loading');
      try {
        await llamar('SaveEstacionImpresion', antesDePrueba(est));
        await llamar('TestImpresoraEstacion', est.id);
        dismiss(aviso);
        showToast(pantalla ? `Comanda de prueba enviada a la pantalla "${sinPrefijo(est.impresora)}"` : `Página de prueba enviada a "${est.nombre}" (${est.impresora})`, 'success');
      } catch (e) {
        dismiss(aviso);
        showToast(`Error en prueba: ${(typeof e === 'string' ? e : e?.message) || 'salida no disponible'}`, 'error', DURACION_ERROR_PRUEBA_MS);
      } finally {
        setProbando(null);
      }
    });
  };

  const asignarProducto = (prod, estacionId) => unaVez(`producto:${prod.id}`, async () => {
    try {
      await llamar('AsignarEstacionAProducto', prod.id, estacionId);
      const efectiva = estacionEfectiva(estacionId, prod.categoria_id, categorias, estaciones);
      setProductos((l) => l.map((p) => (p.id === prod.id ? { ...p, estacion_id: estacionId, estacion_efectiva_id: efectiva } : p)));
      showToast('Destino de producto actualizado', 'success', DURACION_CORTA_MS);
    } catch (e) {
      showToast(`Error asignando producto: ${mensajeDe(e)}`, 'error');
    }
  });

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h3 className="flex items-center gap-2 text-lg font-bold"><Printer size={18} /> Estaciones de Impresión</h3>
          <p className="max-w-2xl text-sm text-suave">Personaliza libremente los nombres según tu tipo de negocio (Parrilla, Pizza, Barra, Cocina, Almacén Insumos, Almacén Ferretería, etc.) y asigna una impresora a cada área.</p>
        </div>
        <div className="flex gap-2">
          <button type="button" title="Actualizar lista de teléfonos y pantallas KDS conectadas en esta sede" disabled={buscando} onClick={() => buscarPantallas(true)} className="inline-flex items-center gap-1 rounded border border-borde px-3 py-1 text-sm disabled:opacity-50">
            <RefreshCw size={14} className={buscando ? 'animate-spin' : ''} /> Buscar pantallas
          </button>
          <button type="button" onClick={abrirNueva} className="inline-flex items-center gap-1 rounded bg-indigo-600 px-3 py-1 text-sm text-white"><Plus size={14} /> Nueva Estación</button>
        </div>
      </header>

      {cargando && estaciones.length === 0 && (
        <p className="flex items-center gap-2 text-sm"><Loader2 size={16} className="animate-spin" /> Cargando estaciones de impresión...</p>
      )}
      {!cargando && estaciones.length === 0 && (
        <div className="rounded-xl border border-dashed border-borde p-6 text-center text-sm">
          <p>No hay estaciones configuradas.</p>
          <button type="button" onClick={abrirNueva} className="text-indigo-500 underline">Crear primera estación</button>
        </div>
      )}
      {estaciones.map((e) => (
        <TarjetaEstacion
          key={e.id}
          estacion={e}
          estaciones={estaciones}
          categorias={categorias}
          pantallas={pantallas}
          instaladas={instaladas}
          guardando={guardando === e.id}
          probando={probando === e.id}
          onCambiar={cambiar}
          onGuardar={guardar}
          onEliminar={eliminar}
          onProbar={probar}
          onCategoria={rutear}
          onSeparaComanda={separar}
        />
      ))}

      <PanelOverrides
        abierto={overrides}
        onAlternar={() => setOverrides((a) => !a)}
        productos={productos}
        categorias={categorias}
        estaciones={estaciones}
        filtro={filtro}
        onFiltro={setFiltro}
        onAsignar={asignarProducto}
      />

      {nueva && (
        <DialogoNuevaEstacion nueva={nueva} onCambiar={setNueva} pantallas={pantallas} instaladas={instaladas} creando={creando} onCrear={crear} onCerrar={() => setNueva(null)} />
      )}
    </div>
  );
}
