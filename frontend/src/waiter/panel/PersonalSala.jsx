// The till's waiters: the list in two columns, "Nueva Mesera/o" and the
// removal behind each name (asked to confirm first).
import { Plus, UserMinus, Users } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import DialogoNuevoMesero from '../../orders/dialogos/DialogoNuevoMesero.jsx';
import { cargarMeseros, retirarMesero } from '../../orders/dialogos/meseros.js';
import { useAltaMesero } from '../../orders/dialogos/useAltaMesero.js';

const NUEVO = 'Nueva Mesera/o';

export default function PersonalSala({ showToast }) {
  const puente = usePuenteApp();
  const [meseros, setMeseros] = useState([]);
  const [dialogo, setDialogo] = useState(false);
  useEffect(() => {
    let vivo = true;
    cargarMeseros(puente).then((l) => { if (vivo) setMeseros(l); });
    return () => { vivo = false; };
  }, [puente]);
  const alCrear = useCallback((_, lista) => {
    setMeseros(lista);
    setDialogo(false);
  }, []);
  const alta = useAltaMesero({ puente, showToast, alCrear });
  const cerrar = () => {
    alta.setNombre('');
    setDialogo(false);
  };
  const retirar = (nombre) => retirarMesero(puente, nombre, { showToast, alRecargar: setMeseros });

  return (
    <section aria-label="Personal de Sala / Meseros" className="rounded-2xl border border-borde bg-elevado/40 p-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h3 className="flex items-center gap-2 font-bold"><Users size={18} aria-hidden="true" />Personal de Sala / Meseros</h3>
          <p className="text-sm text-suave">Meseras y meseros registrados para comandas y reparto de propinas.</p>
        </div>
        <button type="button" onClick={() => setDialogo(true)}
          className="btn-tactile flex min-h-11 items-center gap-2 rounded-xl bg-indigo-600 px-4 text-sm font-bold text-white">
          <Plus size={16} aria-hidden="true" />{NUEVO}
        </button>
      </div>
      {meseros.length === 0 ? (
        <p className="mt-4 text-sm text-suave">No hay meseros registrados aún. Haz clic en "{NUEVO}" para registrar personal.</p>
      ) : (
        <ul aria-label="Meseros" className="mt-4 grid grid-cols-2 gap-2">
          {meseros.map((nombre) => (
            <li key={nombre} className="flex min-w-0 items-center gap-2 rounded-xl border border-borde bg-pozo py-1 pr-1 pl-3">
              <span className="min-w-0 flex-1 truncate text-sm font-semibold">{nombre}</span>
              <button type="button" title={`Retirar a ${nombre} de la lista`} aria-label={`Retirar a ${nombre} de la lista`} onClick={() => retirar(nombre)}
                className="btn-tactile flex min-h-11 min-w-11 items-center justify-center rounded-lg text-red-400 hover:bg-red-500/10">
                <UserMinus size={18} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      {dialogo && (
        <DialogoNuevoMesero nombre={alta.nombre} onNombre={alta.setNombre} guardando={alta.guardando} onCancelar={cerrar} onGuardar={alta.crear} />
      )}
    </section>
  );
}
