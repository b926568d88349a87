// The face of a till that is not set up: an admin signs in to the cloud,
// picks this till's branch and, optionally, where its database lives.
import { useState } from 'react';
import { ArrowLeft, FolderOpen, Settings } from 'lucide-react';
import { operaciones } from '../puente/puente.js';
import { recargarPagina } from '../admin/recarga.js';
import { avisoSistema } from '../dialogos/confirmar.js';
import { textoDeError } from '../texto/texto.js';
import { useEnExclusiva } from '../comun/useEnExclusiva.js';
import { elegirRutaDB, finalizarConfiguracion, iniciarConfiguracion } from './configuracionInicial.js';
import TarjetaCara from './TarjetaCara.jsx';

const campo = 'w-full rounded-xl border border-borde bg-pozo px-4 py-3 text-texto outline-none focus:border-indigo-500 disabled:opacity-60';
const botonPrincipal = 'btn-tactile w-full rounded-xl bg-indigo-600 px-4 py-3 font-bold text-white hover:bg-indigo-500 disabled:opacity-60';
const etiqueta = 'mb-1 block text-sm font-semibold text-suave';

export default function AsistenteConfiguracion({
  app = operaciones,
  onConfigurado = () => {},
  avisar = avisoSistema,
  recargar = recargarPagina,
}) {
  const [paso, setPaso] = useState(1);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [sesion, setSesion] = useState({ token: '', refresh: '' });
  const [sedes, setSedes] = useState([]);
  const [sedeId, setSedeId] = useState('');
  const [rutaDB, setRutaDB] = useState('');
  const { ocupado, enExclusiva } = useEnExclusiva();

  const entrar = (e) => {
    e.preventDefault();
    if (!email || !password) return;
    enExclusiva(async () => {
      try {
        const r = await iniciarConfiguracion(app(), email, password);
        setSesion({ token: r.token, refresh: r.refresh });
        setSedes(r.sedes);
        setSedeId(r.sedes[0]?.id ?? '');
        setPaso(2);
      } catch (err) {
        avisar(textoDeError(err, 'Error iniciando sesión'));
      }
    });
  };

  const examinar = async () => {
    const ruta = await elegirRutaDB(app());
    if (ruta) setRutaDB(ruta);
  };

  const finalizar = () => enExclusiva(async () => {
    const error = await finalizarConfiguracion(app(), { ...sesion, sedeId });
    if (error) {
      avisar(error);
      return;
    }
    onConfigurado();
    recargar();
  });

  return (
    <TarjetaCara Icono={Settings} titulo="Bienvenido a Tarvo POS" subtitulo="Configuración Inicial del Sistema">
    {paso === 1 ? (
      <form onSubmit={entrar} className="space-y-4">
        <div>
          <label htmlFor="setup-email" className={etiqueta}>Correo Electrónico (Admin)</label>
          {/* Plain text: an email input would trim what the admin typed. */}
          <input
            id="setup-email"
            type="text"
            inputMode="email"
            autoFocus
            autoComplete="username"
            value={email}
            disabled={ocupado}
            onChange={(e) => setEmail(e.target.value)}
            className={campo}
          />
        </div>
        <div>
          <label htmlFor="setup-password" className={etiqueta}>Contraseña</label>
          <input
            id="setup-password"
            type="password"
            placeholder="Contraseña de la cuenta"
            autoComplete="current-password"
            value={password}
            disabled={ocupado}
            onChange={(e) => setPassword(e.target.value)}
            className={campo}
          />
        </div>
        <button type="submit" disabled={ocupado || !email || !password} className={`${botonPrincipal} mt-2`}>
          {ocupado ? 'Verificando...' : 'Iniciar Sesión'}
        </button>
      </form>
    ) : (
      <div className="space-y-5">
        <div>
          <p className={etiqueta}>Selecciona la Sede de esta Caja</p>
          <div role="radiogroup" aria-label="Selecciona la Sede de esta Caja" className="max-h-56 space-y-2 overflow-y-auto">
            {sedes.map((s) => (
              <button
                key={s.id}
                type="button"
                role="radio"
                aria-checked={sedeId === s.id}
                disabled={ocupado}
                onClick={() => setSedeId(s.id)}
                className={`w-full rounded-xl border px-4 py-3 text-left font-semibold ${sedeId === s.id ? 'border-indigo-500 bg-indigo-600 text-white' : 'border-borde bg-pozo text-texto hover:border-indigo-400'}`}
              >
                {s.nombre_sede}
              </button>
            ))}
          </div>
        </div>

        <div>
          <label htmlFor="setup-ruta-db" className={etiqueta}>Ubicación de Base de Datos (Opcional)</label>
          <div className="flex gap-2">
            <input id="setup-ruta-db" type="text" readOnly value={rutaDB} placeholder="Directorio por defecto" className={`${campo} min-w-0 flex-1`} />
            <button
              type="button"
              onClick={examinar}
              disabled={ocupado}
              className="flex items-center gap-2 rounded-xl border border-borde bg-pozo px-4 font-semibold hover:border-indigo-400 disabled:opacity-60"
            >
              <FolderOpen size={18} aria-hidden="true" />
              Examinar
            </button>
          </div>
          <p className="mt-1 text-xs text-suave">Si lo dejas vacío, los datos se guardarán junto a la app.</p>
        </div>

        <button type="button" onClick={finalizar} disabled={ocupado || !sedeId} className={botonPrincipal}>
          Finalizar Configuración
        </button>
        <button
          type="button"
          onClick={() => setPaso(1)}
          disabled={ocupado}
          className="mx-auto flex items-center gap-1 text-sm text-suave hover:text-texto disabled:opacity-60"
        >
          <ArrowLeft size={16} aria-hidden="true" />
          Volver atrás
        </button>
      </div>
    )}
    </TarjetaCara>
  );
}
