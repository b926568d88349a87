// "Cierre de Caja": the methods to count and what the system expects in
// each, from this till and, on a linked branch that is online, from the
// branch's cloud; kept current every 8 s and on the cloud's changes. The
// rows are kept as a draft and shared live with the branch's other tills.
// The count itself is useCuadre's; this screen lays out its parts.
import { memo, useCallback, useEffect, useEffectEvent, useState } from 'react';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { fechaOperativaZona } from '../core/fechas/zonaEmpresa.js';
import CabeceraCuadre from './cuadre/CabeceraCuadre.jsx';
import InsigniaColaboracion from './cuadre/InsigniaColaboracion.jsx';
import InsigniaNube, { nubeFuera } from './cuadre/InsigniaNube.jsx';
import BannerBorrador from './cuadre/BannerBorrador.jsx';
import BarraPestanas from './cuadre/BarraPestanas.jsx';
import ArqueoActual from './cuadre/ArqueoActual.jsx';
import { useCuadre } from './cuadre/useCuadre.js';
import HistorialCierres from './historial/HistorialCierres.jsx';
import { useHistorialCierres } from './historial/useHistorialCierres.js';

const SIN_AVISO = () => {};

// Drawn again only when one of its figures changes, not on a key in a row.
const Cabecera = memo(function Cabecera({ modo, tasa, fecha, fechaMaxima, onFecha, colaboracion, presentes, nube }) {
  return (
    <CabeceraCuadre modo={modo} tasa={tasa} fecha={fecha} fechaMaxima={fechaMaxima} onFecha={onFecha}>
      <InsigniaColaboracion estado={colaboracion} presentes={presentes} />
      <InsigniaNube estado={nube} />
    </CabeceraCuadre>
  );
});

export default function CierreCaja({ mostrarAviso = SIN_AVISO }) {
  const puente = usePuenteApp();
  const cuadre = useCuadre({ mostrarAviso });
  const historial = useHistorialCierres({ puente, mostrarAviso });
  const [pestana, setPestana] = useState('arqueo');
  const { cargando, estado } = cuadre;

  // The history follows every load of the count.
  const { cargar: cargarHistorial } = historial;
  const alCargarCuadre = useEffectEvent(() => cargarHistorial());
  useEffect(() => {
    if (!cargando) alCargarCuadre();
  }, [cargando]);
  const verHistorial = useCallback(() => {
    setPestana('historial');
    cargarHistorial();
  }, [cargarHistorial]);
  const alPestana = useCallback((p) => (p === 'historial' ? verHistorial() : setPestana(p)), [verHistorial]);

  // The cloud's absence shows while the till's own reads still load.
  if (cargando) {
    return (
      <div className="flex flex-col items-center gap-2 p-6">
        <p className="text-center text-suave">Cargando datos del cierre...</p>
        <InsigniaNube estado={cuadre.nube} />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4 p-3">
      <Cabecera
        modo={estado.modo}
        tasa={estado.tasa}
        fecha={estado.fecha}
        fechaMaxima={fechaOperativaZona(estado.zona)}
        onFecha={cuadre.ponerFecha}
        colaboracion={cuadre.colaboracion.estado}
        presentes={cuadre.colaboracion.presentes}
        nube={cuadre.nube}
      />
      {pestana === 'arqueo' && cuadre.borrador.vivas > 0 && (
        <BannerBorrador vivas={cuadre.borrador.vivas} onLimpiar={cuadre.borrador.limpiar} enNube={!nubeFuera(cuadre.nube)} />
      )}
      <BarraPestanas pestana={pestana} cuantos={historial.lista.length} onPestana={alPestana} onSincronizar={cuadre.sincronizar} />
      {pestana === 'historial' ? (
        <HistorialCierres
          lista={historial.lista}
          cargando={historial.cargando}
          imprimiendo={historial.imprimiendo}
          onActualizar={historial.cargar}
          onReimprimir={historial.reimprimir}
        />
      ) : (
        <ArqueoActual cuadre={cuadre} mostrarAviso={mostrarAviso} onVerHistorial={verHistorial} />
      )}
    </div>
  );
}
