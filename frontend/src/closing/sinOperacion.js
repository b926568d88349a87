// What a wrapped operation of this folder answers when the back end lacks it,
// so that the screen can tell "missing" from "done" without asking twice.
export const SIN_OPERACION = Object.freeze({ sinOperacion: true });
export const faltante = () => Promise.resolve(SIN_OPERACION);
