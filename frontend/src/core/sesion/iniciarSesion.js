// Sign-in from the lock screen: checks what it can itself, then asks the
// back end. Never throws: the screen gets the cashier or the text to show.
import { recortar, textoDeError } from '../texto/texto.js';

export const MODO = { email: 'email', pin: 'pin' };

export async function iniciarSesion(app, { modo, email = '', password = '', pin = '' }) {
  let llamada;
  if (modo === MODO.pin) {
    const limpio = recortar(pin);
    if (!limpio) return { error: 'Ingrese su PIN de acceso' };
    const op = typeof app?.LoginConPin === 'function' ? app.LoginConPin : app?.ValidarLogin;
    if (typeof op !== 'function') return { error: 'LoginConPin no disponible' };
    llamada = () => op(limpio);
  } else {
    const correo = recortar(email);
    if (!correo || !password) return { error: 'Ingrese su correo y contraseña' };
    if (typeof app?.LoginCajero !== 'function') return { error: 'LoginCajero no disponible' };
    llamada = () => app.LoginCajero(correo, password);
  }
  try {
    const usuario = await llamada();
    if (!usuario?.id) return { error: 'No se pudo validar la sesión del cajero' };
    return { cajero: { id: usuario.id, nombre: usuario.nombre, rol: usuario.rol } };
  } catch (e) {
    return { error: textoDeError(e, 'Credenciales Incorrectas') };
  }
}
