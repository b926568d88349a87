// "Cobrar Factura": the payments of the current sale in dollars or
// bolívares, the tip in restaurant mode, and the sale finished with
// `FinalizarVenta`; then "Acciones de Venta" with the change.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { Plus, X } from 'lucide-react';
import { conectado, llamar, ofrece } from '../../core/puente/puente.js';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { avisoSistema } from '../../core/dialogos/confirmar.js';
import { useEnExclusiva } from '../../core/comun/useEnExclusiva.js';
import { recortar, textoDeError } from '../../core/texto/texto.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { pround } from '../precios/redondeo.js';
import { metodosOfrecidos } from './metodos.js';
import { calcularCobro, cambioDe, numero, tasaDeLineas } from './importes.js';
import { dos } from '../venta/formato.js';
import * as L from './lineas.js';
import { abrirCobro, cuentaActual, pedirSiHay, propinaDeApertura } from './apertura.js';
import { abreCajon, AVISO_CREDITO, AVISO_METODO, motivoParaNoEnviar, prepararVenta } from './finalizar.js';
import { guardarClienteCobro } from './cliente.js';
import BotonesPropina from './BotonesPropina.jsx';
import LineaPago from './LineaPago.jsx';
import DialogoAccionesVenta from './DialogoAccionesVenta.jsx';
import { aBolivares, textoBs } from '../../core/texto/bolivares.js';

const OPS = { conectado, ofrece, llamar };

function Cobro({ venta, inicio, cajero, restaurante, puente, ops, showToast, onCerrar, onVendida }) {
  const titulo = useId();
  const { estado, totales } = venta;
  const tasa = venta.tasa;
  const tasaLineas = tasaDeLineas(tasa);
  const [lineas, setLineas] = useState(inicio.lineas);
  const [avisos, setAvisos] = useState(false);
  const { ocupado, enExclusiva } = useEnExclusiva();
  const propina = numero(estado.propina);
  const total = totales.total;
  const c = calcularCobro(lineas, total, propina);
  const metodos = metodosOfrecidos(estado.metodos, estado.metodosDetallados, estado.sedeId);
  const contexto = { detallados: estado.metodosDetallados, cuentas: estado.cuentasBancarias, sede: estado.sedeId };

  const cerrar = useCallback(() => {
    const cuenta = cuentaActual(venta.leer(), inicio.cuentasAbiertas);
    venta.actualizar((s) => ({ ...s, propina: restaurante ? propinaDeApertura(0, cuenta, true) : 0 }));
    onCerrar();
  }, [venta, inicio.cuentasAbiertas, restaurante, onCerrar]);
  useEscapeCierra(!ocupado, cerrar);

  const fijarPropina = (n) => {
    const p = Math.max(0, numero(n));
    venta.actualizar((s) => ({ ...s, propina: p }));
    setLineas((ls) => L.seguirPropina(ls, pround(total + p), tasaLineas));
  };
  // A method chosen or a line removed may leave no line to warn about.
  const revisarYFijar = (ls) => {
    setLineas(ls);
    if (!ls.some(L.faltaMetodo)) setAvisos(false);
  };

  const finalizar = () => enExclusiva(async () => {
    const actual = venta.leer();
    const motivo = motivoParaNoEnviar(lineas, actual, c.hayCredito);
    if (motivo === 'metodo') {
      setAvisos(true);
      showToast?.(AVISO_METODO, 'error');
      return;
    }
    if (motivo === 'credito') {
      avisoSistema(AVISO_CREDITO);
      return;
    }
    const { argumentos, recibo, pagos } = prepararVenta({
      estado: actual, lineasVenta: venta.lineasParaEnviar(), totales, tasa, propina, lineas, recibido: c.recibido, cajero, restaurante,
    });
    let id;
    try {
      id = await puente.FinalizarVenta(...argumentos);
    } catch (e) {
      showToast?.(textoDeError(e, 'No se pudo procesar la venta'), 'error');
      return;
    }
    guardarClienteCobro(actual, puente);
    if (abreCajon(pagos)) pedirSiHay(ops, 'AbrirCajonMonedero').catch(() => {});
    const cambio = cambioDe(c.recibido, total, propina);
    showToast?.(c.hayCredito ? 'Venta procesada con CRÉDITO PENDIENTE.' : 'Venta pagada ✓', 'success');
    venta.acciones.nuevaVenta();
    onVendida({ cambio, cambioBs: aBolivares(cambio, tasa), recibo: { ...recibo, ordenId: recortar(id) || recibo.ordenId } });
  });

  const principal = c.hayCredito ? 'Crédito' : 'Cobrar';
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative flex max-h-full w-full max-w-lg flex-col gap-3 rounded-2xl border border-borde bg-panel p-5 shadow-2xl">
        <button type="button" aria-label="Cerrar" onClick={cerrar} className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <h2 id={titulo} className="text-lg font-bold">Cobrar Factura</h2>

        <section aria-label="Resumen" className="space-y-1 rounded-xl bg-pozo p-3 text-sm">
          <p className="flex justify-between"><span>Consumo</span><span data-testid="consumo">{dos(total)} USD / Bs {textoBs(total, tasa)}</span></p>
          {recortar(estado.clienteNombre) && <p className="text-suave">Cliente: {estado.clienteNombre}</p>}
          <div className="flex items-end justify-between border-t border-borde pt-1">
            <span className="font-bold">Total a Pagar{propina > 0 && ' (con propina)'}</span>
            <span className="text-right">
              <span className="block text-xs text-suave" data-testid="a-pagar-bs">Bs {textoBs(c.aPagar, tasa)}</span>
              <span className="block text-2xl font-black" data-testid="a-pagar-usd">{dos(c.aPagar)} USD</span>
            </span>
          </div>
        </section>

        {restaurante && <BotonesPropina total={total} propina={propina} onPropina={fijarPropina} />}

        <ul aria-label="Métodos de pago" className="min-h-0 flex-1 space-y-2 overflow-y-auto">
          {lineas.map((l) => (
            <LineaPago
              key={l.id}
              linea={l}
              metodos={metodos}
              detallados={estado.metodosDetallados}
              cuentas={estado.cuentasBancarias}
              sede={estado.sedeId}
              avisos={avisos}
              onMetodo={(m) => revisarYFijar(L.elegirMetodo(lineas, l.id, m, contexto))}
              onUsd={(t) => setLineas((ls) => L.escribirUsd(ls, l.id, t, tasaLineas))}
              onBs={(t) => setLineas((ls) => L.escribirBs(ls, l.id, t, tasaLineas))}
              onCampos={(campos) => setLineas((ls) => ls.map((x) => (x.id === l.id ? { ...x, ...campos } : x)))}
              onQuitar={() => revisarYFijar(L.quitarLinea(lineas, l.id))}
            />
          ))}
        </ul>
        <button type="button" onClick={() => setLineas((ls) => L.agregarLinea(ls, c.credito, tasaLineas))}
          className="flex min-h-11 items-center justify-center gap-1 rounded-xl border border-dashed border-borde py-2 text-sm font-semibold"><Plus size={16} /> Añadir método</button>
        {avisos && <p role="alert" className="text-center text-xs font-semibold text-red-500">Por favor, asigna el método de pago antes de procesar la venta.</p>}

        <dl className="space-y-1 text-sm">
          <div className="flex justify-between"><dt>Total Recibido:</dt><dd data-testid="recibido">{dos(c.recibido)} USD</dd></div>
          {c.hayCredito && <div className="flex justify-between text-amber-500"><dt>Crédito Pendiente:</dt><dd data-testid="credito">{dos(c.credito)} USD</dd></div>}
          {c.vuelto > 0 && <div className="flex justify-between text-green-500"><dt>Vuelto:</dt><dd data-testid="vuelto">{dos(c.vuelto)} USD</dd></div>}
        </dl>

        <div className="grid grid-cols-3 gap-2">
          <button type="button" disabled={ocupado} onClick={finalizar} className="min-h-11 rounded-xl border border-borde bg-elevado py-3 text-sm font-bold disabled:opacity-50">{ocupado ? '...' : 'Guardar'}</button>
          <button type="button" disabled={ocupado} onClick={finalizar}
            className={`col-span-2 min-h-11 rounded-xl py-3 text-base font-black text-white disabled:opacity-50 ${c.hayCredito ? 'bg-amber-600' : 'bg-green-600'}`}>{ocupado ? '...' : principal}</button>
        </div>
      </div>
    </div>
  );
}

// `metodo`: the method a quick-method button preselects; `cuentasAbiertas`:
// the open accounts, for the current one's stored tip and payments.
export default function DialogoCobro({ abierto, onCerrar, venta, cajero, rubro, showToast, cuentasAbiertas = [], cuenta = null, metodo = '', ops = OPS }) {
  const puente = usePuenteApp();
  const [inicio, setInicio] = useState(null);
  const [resultado, setResultado] = useState(null);
  const restaurante = rubro !== 'general';
  const deps = useRef({});
  deps.current = { venta, puente, ops, cuentasAbiertas, restaurante, metodo, onCerrar, cuenta };

  useEffect(() => {
    if (!abierto || !deps.current.venta) {
      setInicio(null);
      return undefined;
    }
    let vigente = true;
    const d = deps.current;
    abrirCobro({ ...d, alCuentas: (cuentas) => d.venta.actualizar((s) => ({ ...s, cuentasBancarias: cuentas })) }).then((r) => {
      if (!vigente) return;
      if (r.accion === 'abrir') {
        d.venta.actualizar((s) => ({ ...s, propina: r.propina }));
        setInicio({ lineas: r.lineas, cuentasAbiertas: d.cuentasAbiertas });
        return;
      }
      d.onCerrar();
      if (r.accion === 'liberar') {
        if (d.cuenta) d.cuenta.liberarCargada();
        else d.venta.acciones.avisarProximamente('Liberar mesa');
      }
    });
    return () => { vigente = false; };
  }, [abierto]);

  const terminar = () => {
    setResultado(null);
    venta?.acciones.enfocarBusqueda();
  };

  if (!venta) return null;
  return (
    <>
      {abierto && inicio && (
        <Cobro venta={venta} inicio={inicio} cajero={cajero} restaurante={restaurante} puente={puente} ops={ops} showToast={showToast}
          onCerrar={onCerrar} onVendida={(r) => { setResultado(r); onCerrar(); }} />
      )}
      {resultado && <DialogoAccionesVenta resultado={resultado} ops={ops} showToast={showToast} onCerrar={terminar} />}
    </>
  );
}
