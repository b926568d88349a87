// The lock screen: the till stays closed until a cashier signs in by e-mail
// and password or by PIN.
import { Lock } from 'lucide-react';
import { useEnExclusiva } from '../comun/useEnExclusiva.js';
import { MODO, iniciarSesion } from './iniciarSesion.js';
import TarjetaCara from './TarjetaCara.jsx';

const PISTA = {
  [MODO.email]: 'Ingrese su correo y contraseña para desbloquear la caja.',
  [MODO.pin]: 'Utilice su PIN para iniciar sesión sin conexión si nunca ha entrado en este equipo.',
};

const campo = 'w-full rounded-xl border border-borde bg-pozo px-4 py-3 text-texto outline-none focus:border-indigo-500 disabled:opacity-60';

export default function PantallaBloqueo({ app, estado, onEntrar }) {
  const { modo, setModo, email, setEmail, password, setPassword, pin, setPin, error, setError } = estado;
  const { ocupado, enExclusiva } = useEnExclusiva();

  const enviar = () => enExclusiva(async () => {
    setError('');
    const r = await iniciarSesion(app(), { modo, email, password, pin });
    if (r.cajero) onEntrar(r.cajero);
    else setError(r.error);
  });
  const alTeclear = (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      enviar();
    }
  };

  return (
    <TarjetaCara Icono={Lock} titulo="Bloqueo de Caja" subtitulo="Terminal de Ventas Tarvo POS">
    <div role="radiogroup" aria-label="Modo de inicio de sesión" className="mb-3 grid grid-cols-2 gap-1 rounded-xl bg-pozo p-1">
      {[[MODO.email, 'Correo'], [MODO.pin, 'PIN (Offline Seguro)']].map(([id, etiqueta]) => (
        <button
          key={id}
          type="button"
          role="radio"
          aria-checked={modo === id}
          onClick={() => setModo(id)}
          className={`btn-tactile rounded-lg px-3 py-2 text-sm font-semibold ${modo === id ? 'bg-indigo-600 text-white' : 'text-suave hover:text-texto'}`}
        >
          {etiqueta}
        </button>
      ))}
    </div>
    <p className="mb-4 text-center text-sm text-suave">{PISTA[modo]}</p>

    {modo === MODO.email ? (
      <div className="space-y-3">
        <input
          key="email"
          type="email"
          aria-label="Correo electrónico"
          placeholder="Correo electrónico"
          autoFocus
          value={email}
          disabled={ocupado}
          onChange={(e) => setEmail(e.target.value)}
          onKeyDown={alTeclear}
          className={campo}
        />
        <input
          type="password"
          aria-label="Contraseña"
          placeholder="Contraseña"
          value={password}
          disabled={ocupado}
          onChange={(e) => setPassword(e.target.value)}
          onKeyDown={alTeclear}
          className={campo}
        />
      </div>
    ) : (
      <input
        key="pin"
        type="password"
        inputMode="numeric"
        aria-label="PIN"
        placeholder="****"
        autoFocus
        value={pin}
        disabled={ocupado}
        onChange={(e) => setPin(e.target.value)}
        onKeyDown={alTeclear}
        className={`${campo} text-center text-3xl tracking-[0.6em]`}
      />
    )}

    {error && <p role="alert" className="mt-3 text-center text-sm font-semibold text-rose-500">{error}</p>}

    <button
      type="button"
      onClick={enviar}
      disabled={ocupado}
      className="btn-tactile mt-5 w-full rounded-xl bg-indigo-600 px-4 py-3 font-bold text-white hover:bg-indigo-500 disabled:opacity-60"
    >
      {ocupado ? 'Verificando...' : 'Iniciar Sesión'}
    </button>
    </TarjetaCara>
  );
}
