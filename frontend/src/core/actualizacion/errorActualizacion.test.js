import { describe, expect, it } from 'vitest';
import { avisoError } from './errorActualizacion.js';

const SIN_CONEXION = 'Sin conexión a Internet';
const GENERAL = 'No se pudo completar la actualización';

describe('avisoError', () => {
  it.each([
    ['error al iniciar descarga: GET https://x/p: dial tcp: connect: connection refused', true, SIN_CONEXION],
    ['Fallo de red: GET https://x/p: dial tcp: lookup: no such host', true, SIN_CONEXION],
    ['error de lectura en stream: GET https://x/p: network: connection reset by peer', true, SIN_CONEXION],
    ['error al iniciar descarga: GET https://x/p: TIMEOUT: sin respuesta completa en 300000 ms', true, SIN_CONEXION],
    ['error al iniciar descarga: GET https://x/p: conexión rechazada por el servidor', true, SIN_CONEXION],
    ['Fallo de red: GET https://x/p: no se encontró el servidor en la red', true, SIN_CONEXION],
    ['error de lectura en stream: GET https://x/p: error de red: el servidor cortó la conexión', true, SIN_CONEXION],
    ['error al iniciar descarga: GET https://x/p: tiempo agotado: sin respuesta completa en 300000 ms', true, SIN_CONEXION],
    ['HTTP 404 al descargar instalador', true, GENERAL],
    ['instalador descargado inválido (50000 bytes)', true, GENERAL],
    // The browser saying it is offline wins over any text.
    ['HTTP 404 al descargar instalador', false, SIN_CONEXION],
  ])('%s (en línea: %s) → %s', (texto, enLinea, titulo) => {
    const a = avisoError(texto, enLinea);
    expect(a.titulo).toBe(titulo);
    if (titulo === GENERAL) expect(a.detalle).toBe(texto);
    else expect(a.detalle).toMatch(/^No hay conexión a internet en este momento/);
  });

  it('sin texto da la explicación genérica', () => {
    expect(avisoError('', true).detalle).toBe('Ocurrió un inconveniente temporal al descargar la actualización. Por favor intente de nuevo.');
  });
});
