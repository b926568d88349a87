// Registering a waiter at the till, for waiters who carry no device.
import Capa from '../../pos/dialogos/Capa.jsx';
import { recortar } from '../../core/texto/texto.js';

export default function DialogoNuevoMesero({ nombre, onNombre, guardando = false, onCancelar, onGuardar }) {
  const bloqueado = guardando || recortar(nombre) === '';
  const enviar = (e) => {
    e.preventDefault();
    if (!bloqueado) onGuardar(nombre);
  };
  return (
    <Capa titulo="Registrar Mesera / Vendedor" onCerrar={onCancelar} ancho="max-w-md">
      <form onSubmit={enviar} className="space-y-4">
        <p className="text-sm text-suave">Registra a la mesera o mesero en caja para asignarle mesas, comandas y cálculo de propinas de forma inmediata, sin requerir teléfono móvil.</p>
        <label className="block space-y-1">
          <span className="text-sm font-semibold">Nombre o Identificador</span>
          <input type="text" autoFocus value={nombre} onChange={(e) => onNombre(e.target.value)} placeholder="Ej. Doña María, Carmen, Juan..."
            className="w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-sm outline-none focus:border-indigo-500" />
        </label>
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onCancelar} className="min-h-11 rounded-xl border border-borde bg-elevado px-4 py-2 text-sm font-semibold">Cancelar</button>
          <button type="submit" disabled={bloqueado} className="min-h-11 rounded-xl bg-indigo-600 px-4 py-2 text-sm font-bold text-white disabled:opacity-50">
            {guardando ? 'Guardando...' : 'Guardar y Asignar'}
          </button>
        </div>
      </form>
    </Capa>
  );
}
