// The manager's PIN dialog "Autorización requerida", with the reason field
// that voids and refunds need and an on-screen keyboard for touch tills.
import { useEffect, useRef, useState } from 'react';
import { MARCA_CAPA } from '../marco/capas.js';
import { ShieldCheck } from 'lucide-react';
import { llamar } from '../puente/puente.js';
import { EVENTO_APROBACION } from './solicitarAprobacionGerente.js';
import { pideMotivo, textoAprobacion } from './textoAprobacion.js';

const FILAS = [
  ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '⌫'],
  ['Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 'Aceptar'],
  ['A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'],
  ['Z', 'X', 'C', 'V', 'B', 'N', 'M'],
];

const ERROR_MOTIVO = 'Debes escribir la razón o motivo de la anulación antes de confirmar.';
const ERROR_PIN = 'El PIN ingresado no es correcto. Por favor, verifica e inténtalo de nuevo.';

// A missing operation or a failure approves nothing, and says why: an
// unreachable terminal is not a wrong PIN.
async function verificarPin(pin) {
  try {
    return (await llamar('VerificarPin', pin)) === true ? null : ERROR_PIN;
  } catch (e) {
    return e?.message || ERROR_PIN;
  }
}

export default function DialogoPinGerente() {
  const [solicitud, setSolicitud] = useState(null);
  const [pin, setPin] = useState('');
  const [motivo, setMotivo] = useState('');
  const [error, setError] = useState('');
  const [verificando, setVerificando] = useState(false);
  const campoPin = useRef(null);

  useEffect(() => {
    const alPedir = (e) => {
      setPin('');
      setMotivo('');
      setError('');
      setVerificando(false);
      setSolicitud(e.detail || {});
    };
    window.addEventListener(EVENTO_APROBACION, alPedir);
    return () => window.removeEventListener(EVENTO_APROBACION, alPedir);
  }, []);

  useEffect(() => {
    if (solicitud) campoPin.current?.focus();
  }, [solicitud]);

  if (!solicitud) return null;
  const conMotivo = pideMotivo(solicitud.descripcion, solicitud.requiereMotivo);

  const cerrar = () => {
    setSolicitud(null);
    setPin('');
    setMotivo('');
    setError('');
  };

  const confirmar = async () => {
    if (verificando) return;
    if (conMotivo && !motivo.trim()) { setError(ERROR_MOTIVO); return; }
    setVerificando(true);
    const fallo = await verificarPin(pin);
    setVerificando(false);
    if (fallo) { setError(fallo); return; }
    const { resolver } = solicitud;
    cerrar();
    resolver?.(textoAprobacion(pin, conMotivo ? motivo : ''));
  };

  const pulsar = (tecla) => {
    setError('');
    if (tecla === '⌫') setPin((p) => p.slice(0, -1));
    else if (tecla === 'Aceptar') confirmar();
    else setPin((p) => p + tecla.toUpperCase());
    campoPin.current?.focus();
  };

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-aprobacion)] flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-labelledby="titulo-aprobacion" className="dialogo-entrada w-full max-w-2xl rounded-2xl border border-borde bg-panel p-6 text-texto shadow-2xl">
        <div className="flex items-start gap-4">
          <div className="shrink-0 rounded-xl bg-amber-500/15 p-3 text-amber-400"><ShieldCheck size={26} aria-hidden="true" /></div>
          <div className="min-w-0">
            <h2 id="titulo-aprobacion" className="text-lg font-bold">Autorización requerida</h2>
            <p className="mt-1 text-sm text-suave">Hola, ingresa tu PIN para autorizar esta acción de forma segura.</p>
          </div>
        </div>
        <div className="mt-4 rounded-xl border border-borde bg-pozo px-4 py-3 font-semibold" data-testid="descripcion-aprobacion">
          {solicitud.descripcion}
        </div>

        {conMotivo && (
          <div className="mt-4">
            <label htmlFor="motivo-aprobacion" className="flex items-center justify-between text-sm font-semibold">
              <span>Razón / Motivo de la Anulación</span>
              <span className="text-xs text-rose-400">* Obligatorio escribirlo</span>
            </label>
            <textarea
              id="motivo-aprobacion"
              rows={2}
              value={motivo}
              placeholder="Escribe la razón detallada de la anulación..."
              onChange={(e) => { setMotivo(e.target.value); setError(''); }}
              className="mt-1 w-full rounded-xl border border-borde bg-pozo px-3 py-2 outline-none focus:border-indigo-500"
            />
            <p className="mt-1 text-xs text-suave">No se usan opciones por defecto: debes redactar el motivo real para auditoría antifraude.</p>
          </div>
        )}

        <input
          ref={campoPin}
          type="password"
          aria-label="PIN de gerente"
          placeholder="••••"
          value={pin}
          onChange={(e) => { setPin(e.target.value); setError(''); }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') { e.preventDefault(); confirmar(); }
          }}
          className="mt-4 w-full rounded-xl border border-borde bg-pozo px-4 py-3 text-center text-2xl tracking-[0.5em] outline-none focus:border-indigo-500"
        />

        {error && <p role="alert" className="mt-3 text-sm font-semibold text-rose-500">{error}</p>}

        <div className="mt-4 space-y-2" aria-label="Teclado en pantalla" role="group">
          {FILAS.map((fila) => (
            <div key={fila[0]} className="flex justify-center gap-1.5">
              {fila.map((t) => (
                <button
                  key={t}
                  type="button"
                  onClick={() => pulsar(t)}
                  className={`btn-tactile min-h-11 rounded-lg border border-borde bg-elevado px-2 py-2 text-sm font-bold hover:bg-pozo ${t === 'Aceptar' ? 'bg-emerald-600 px-3 text-white hover:bg-emerald-500' : 'min-w-11'}`}
                >
                  {t}
                </button>
              ))}
            </div>
          ))}
        </div>

        <div className="mt-6 flex justify-end gap-3">
          <button type="button" onClick={cerrar} className="btn-tactile rounded-xl border border-borde bg-elevado px-4 py-2.5 font-semibold hover:bg-pozo">
            Cancelar
          </button>
          <button type="button" onClick={confirmar} disabled={verificando} className="btn-tactile rounded-xl bg-indigo-600 px-5 py-2.5 font-semibold text-white hover:bg-indigo-500 disabled:opacity-60">
            Confirmar
          </button>
        </div>
      </div>
    </div>
  );
}
