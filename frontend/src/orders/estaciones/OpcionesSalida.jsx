// The options of an output selector: the screens' group (with a station's
// own custom screen first) and the printers' group.
import { PREFIJO_PANTALLA, TELEFONO_BARRA, sinPrefijo } from './reglas.js';

export default function OpcionesSalida({ actual = '', pantallas, instaladas, grupoImpresoras, vacia }) {
  const listadas = pantallas.map((p) => PREFIJO_PANTALLA + p.nombre);
  const propia = actual.startsWith(PREFIJO_PANTALLA) && actual !== TELEFONO_BARRA && !listadas.includes(actual);
  const impresoraSuelta = actual && !actual.startsWith(PREFIJO_PANTALLA) && !instaladas.includes(actual);
  return (
    <>
      <option value="">{vacia}</option>
      <optgroup label="📱 Pantallas Digitales KDS (Móvil / Web)">
        {propia && <option value={actual}>📱 {sinPrefijo(actual)} (Personalizada)</option>}
        {pantallas.map((p) => (
          <option key={p.id || p.nombre} value={PREFIJO_PANTALLA + p.nombre}>📱 {p.nombre} ({p.tipo_estacion})</option>
        ))}
        <option value={TELEFONO_BARRA}>📱 Teléfono Barra (KDS Móvil)</option>
      </optgroup>
      <optgroup label={grupoImpresoras}>
        {impresoraSuelta && <option value={actual}>🖨️ {actual}</option>}
        {instaladas.map((n) => <option key={n} value={n}>{n}</option>)}
      </optgroup>
    </>
  );
}
