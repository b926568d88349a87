// What a wrapped operation does when the back end, or that one operation, is
// missing. Each subsystem's index.js builds its table from these.

export const nada = () => Promise.resolve(undefined);
// A function makes a fresh value per call, so that no caller shares a list.
export const valor = (v) => () => Promise.resolve(typeof v === 'function' ? v() : v);
export const falla = (texto) => () => Promise.reject(new Error(texto));
export const noDisponible = (op) => falla(`${op} no disponible`);
