import { afterEach, describe, expect, it, vi } from 'vitest';
import { aplicarTema, CLAVE_TEMA, EVENTO_TEMA, guardarTemaEnAjustes, leerTema } from './temas.js';

const raiz = document.documentElement;

afterEach(() => {
  raiz.removeAttribute('data-theme');
  raiz.className = '';
  localStorage.clear();
});

describe('aplicarTema', () => {
  it.each([
    ['oscuro', 'oscuro', ['dark', 'theme-dark']],
    ['claro', 'claro', ['light', 'theme-claro']],
    ['noche', 'noche', ['dark', 'theme-cyber']],
    ['alto_contraste', 'alto_contraste', ['dark', 'theme-high-contrast']],
    ['atenuado', 'atenuado', ['dark', 'theme-dimmed']],
    ['gris', 'gris', ['dark', 'theme-gray']],
    ['LIGHT ', 'light', ['light', 'theme-claro']],
    [' Cyber', 'cyber', ['dark', 'theme-cyber']],
    ['morado', 'morado', ['dark', 'theme-dark']],
    ['', 'oscuro', ['dark', 'theme-dark']],
    [null, 'oscuro', ['dark', 'theme-dark']],
  ])('%j queda como %s con %j', (id, dataTheme, clases) => {
    const oido = vi.fn();
    window.addEventListener(EVENTO_TEMA, oido);
    raiz.classList.add('otra-clase');
    aplicarTema('claro');
    aplicarTema(id);
    window.removeEventListener(EVENTO_TEMA, oido);

    expect(raiz.getAttribute('data-theme')).toBe(dataTheme);
    expect([...raiz.classList].sort()).toEqual(['otra-clase', ...clases].sort());
    expect(localStorage.getItem(CLAVE_TEMA)).toBe(dataTheme);
    expect(oido.mock.calls.at(-1)[0].detail).toEqual({ tema: dataTheme });
  });

  it('sigue aplicando el tema cuando el almacenamiento falla', () => {
    const espia = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new Error('lleno'); });
    aplicarTema('gris');
    espia.mockRestore();
    expect(raiz).toHaveClass('theme-gray');
  });
});

describe('leerTema', () => {
  it('prefiere el atributo, luego lo guardado, luego oscuro', () => {
    expect(leerTema()).toBe('oscuro');
    localStorage.setItem(CLAVE_TEMA, 'gris');
    expect(leerTema()).toBe('gris');
    raiz.setAttribute('data-theme', 'noche');
    expect(leerTema()).toBe('noche');
  });
});

describe('guardarTemaEnAjustes', () => {
  const puente = (config) => ({ GetConfig: vi.fn().mockResolvedValue(config), SaveConfigApariencia: vi.fn().mockResolvedValue(undefined) });

  it('escribe el tema nuevo con los otros seis valores guardados', async () => {
    const p = puente({ idioma: 'en', esquema_colores: 'oscuro', diseno: 'estandar', filas_cuadricula: 4, columnas_cuadricula: 6, teclado_virtual: true, zoom: 120 });
    await guardarTemaEnAjustes(p, p.GetConfig, 'claro', 'visual');
    expect(p.SaveConfigApariencia).toHaveBeenCalledWith('en', 'claro', 'estandar', 4, 6, true, 120);
  });

  it('sin ajustes usa el modo actual y los valores por defecto (columnas 5)', async () => {
    const p = puente(null);
    await guardarTemaEnAjustes(p, p.GetConfig, 'noche', 'estandar');
    expect(p.SaveConfigApariencia).toHaveBeenCalledWith('es', 'noche', 'estandar', 5, 5, false, 100);
  });

  it('un fallo solo queda en la consola', async () => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    const p = { GetConfig: vi.fn().mockRejectedValue(new Error('sin base')), SaveConfigApariencia: vi.fn() };
    await expect(guardarTemaEnAjustes(p, p.GetConfig, 'gris')).resolves.toBeUndefined();
    expect(consola).toHaveBeenCalledWith('Error al guardar tema:', expect.any(Error));
    consola.mockRestore();
  });
});
