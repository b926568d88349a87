// The basic settings: shown, never edited here; the cloud panel owns them.
import { useEffect, useState } from 'react';
import { Info } from 'lucide-react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import { useAjustes } from '../ajustes/ProveedorAjustes.jsx';
import { VERSION_PROGRAMA } from '../version.js';
import ModuloActualizaciones from './ModuloActualizaciones.jsx';

const conMayuscula = (t) => (t ? t.charAt(0).toUpperCase() + t.slice(1) : t);

function valores(c) {
  return {
    nombreLocal: c?.nombre_local || '',
    modo: c?.modo_operacion || 'restaurante',
    moneda: c?.moneda_principal || 'usd',
    zona: c?.zona_horaria || 'America/Caracas',
  };
}

function CampoFijo({ id, etiqueta, valor }) {
  return (
    <div className="space-y-1.5">
      <label htmlFor={id} className="block text-sm font-semibold">{etiqueta}</label>
      <input id={id} readOnly value={valor} className="w-full rounded-xl border border-borde bg-pozo px-3 py-2.5 text-texto" />
    </div>
  );
}

function Seccion({ titulo, children }) {
  return (
    <fieldset disabled className="pointer-events-none space-y-4 rounded-2xl border border-borde p-5 opacity-60 select-none">
      <legend className="px-2 font-bold">{titulo}</legend>
      <div className="grid gap-4 sm:grid-cols-2">{children}</div>
    </fieldset>
  );
}

export default function PantallaBasica() {
  const puente = usePuenteApp();
  const { actuales } = useAjustes();
  const [cargando, setCargando] = useState(true);
  const [config, setConfig] = useState(() => valores(null));
  const [version, setVersion] = useState(VERSION_PROGRAMA);

  useEffect(() => {
    let vivo = true;
    Promise.all([actuales(), puente.GetAppVersion()])
      .then(([c, v]) => {
        if (!vivo) return;
        setConfig(valores(c));
        if (v) setVersion(v);
      })
      .catch((e) => console.error('Error cargando configuración básica:', e))
      .finally(() => { if (vivo) setCargando(false); });
    return () => { vivo = false; };
  }, [puente, actuales]);

  if (cargando) return <p className="p-8 text-center text-suave">Cargando configuración...</p>;

  return (
    <div className="space-y-6 p-6">
      <header>
        <h2 className="text-xl font-bold">Configuración Básica</h2>
        <p className="text-sm text-suave">Configura los datos principales de tu empresa, moneda y reglas de operación del sistema.</p>
      </header>
      <ModuloActualizaciones version={version} />
      <div className="flex gap-3 rounded-2xl border border-indigo-500/30 bg-indigo-500/10 p-4 text-sm">
        <Info size={18} className="mt-0.5 shrink-0 text-indigo-400" aria-hidden="true" />
        <div>
          <p className="font-bold">Estos ajustes se gestionan desde Tarvo Web</p>
          <p className="mt-1 text-suave">
            Por seguridad y sincronización, los datos regionales y las preferencias de la empresa se configuran directamente en tu panel de la nube.
            <br />
            Cualquier cambio que realices allá se sincronizará automáticamente con esta caja.
          </p>
        </div>
      </div>
      <Seccion titulo="Datos de la Empresa">
        <CampoFijo id="basica-local" etiqueta="Nombre Comercial del Local" valor={config.nombreLocal} />
        <CampoFijo id="basica-modo" etiqueta="Modo de Operación (Rubro)" valor={conMayuscula(config.modo)} />
      </Seccion>
      <Seccion titulo="Opciones Regionales">
        <CampoFijo id="basica-moneda" etiqueta="Moneda Principal" valor={config.moneda.toUpperCase()} />
        <CampoFijo id="basica-zona" etiqueta="Zona Horaria" valor={config.zona} />
      </Seccion>
    </div>
  );
}
