// The method toolkit the pure row modules take as an argument.
import * as metodosArqueo from './metodosArqueo.js';
import { montoEnMoneda } from './figuras.js';

export const kitArqueo = Object.freeze({ ...metodosArqueo, montoEnMoneda });
