// Shown while a draft with rows is kept: the count is safe from a cleared
// cache, and the cashier may throw it away after a confirmation. With the
// cloud out of reach (`enNube` false) it says where the rows are kept now.
import { memo } from 'react';
import { ShieldCheck, Trash2 } from 'lucide-react';
import { confirmarAccion } from '../../core/dialogos/confirmar.js';

function BannerBorrador({ vivas, onLimpiar, enNube = true, confirmar = confirmarAccion }) {
  const limpiar = async () => {
    const si = await confirmar({
      titulo: 'Borrar Borrador de Arqueo',
      mensaje: '¿Está seguro de que desea borrar este borrador de arqueo?\nEsta acción limpiará los datos guardados en el equipo y en la nube.',
      textoConfirmar: 'Borrar Borrador',
      textoCancelar: 'Cancelar',
      tipo: 'peligro',
    });
    if (si) onLimpiar();
  };
  return (
    <div className="flex items-center gap-3 rounded-lg border border-emerald-300 bg-emerald-50 px-4 py-2 text-emerald-900">
      <ShieldCheck className="h-5 w-5 shrink-0" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-bold">Borrador de Físico Declarado Protegido</p>
        <p className="text-xs">
          {enNube
            ? `${vivas} transacción(es) respaldadas en SQLite y en la nube. Inmune a borrado de caché del navegador.`
            : `${vivas} transacción(es) respaldadas en SQLite. Se guardarán en la nube cuando vuelva la conexión.`}
        </p>
      </div>
      <button type="button" onClick={limpiar} title="Borrar borrador guardado (solicitará confirmación)"
        className="flex h-11 shrink-0 items-center gap-1 rounded-lg border border-red-300 px-3 text-sm font-bold text-red-700">
        <Trash2 className="h-4 w-4" aria-hidden="true" /> Limpiar Borrador
      </button>
    </div>
  );
}

export default memo(BannerBorrador);
