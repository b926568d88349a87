// The tests' own print scheduler for the end-to-end tier: the same
// scripts/cups-privado the back-end tests start, raw socket:// queues made
// with lpadmin, and printers in this process that record every
// connection's bytes (to a file each, and in memory).
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { RAIZ_PROYECTO } from './terminal.mjs';

const ejecutar = promisify(execFile);

function responde(socket) {
  return new Promise((resolve) => {
    const c = connect(socket);
    c.once('connect', () => { c.destroy(); resolve(true); });
    c.once('error', () => resolve(false));
  });
}

async function impresoraGrabadora(carpeta) {
  mkdirSync(carpeta, { recursive: true });
  const trabajos = [];
  const servidor = createServer((c) => {
    const trozos = [];
    c.on('data', (d) => trozos.push(d));
    c.on('end', () => {
      const datos = Buffer.concat(trozos);
      const tmp = path.join(carpeta, '.trabajo.tmp');
      writeFileSync(tmp, datos);
      renameSync(tmp, path.join(carpeta, `trabajo-${trabajos.length + 1}.bin`));
      trabajos.push(datos);
      c.end();
    });
  });
  await new Promise((resolve) => servidor.listen(0, '127.0.0.1', resolve));
  return { puerto: servidor.address().port, trabajos, cerrar: () => new Promise((r) => servidor.close(r)) };
}

export async function iniciarProgramadorCups() {
  const carpeta = mkdtempSync(path.join(tmpdir(), 'tarvo-cups-'));
  const socket = path.join(carpeta, 'cups.sock');
  const cupsd = spawn('/bin/bash', [path.join(RAIZ_PROYECTO, 'scripts', 'cups-privado'), carpeta], { stdio: 'ignore' });
  let salio = false;
  cupsd.once('exit', () => { salio = true; });
  for (let i = 0; i < 300 && !salio && !(await responde(socket)); i++) await new Promise((r) => setTimeout(r, 20));
  if (!(await responde(socket))) throw new Error('el programador de impresión no arrancó');
  const impresoras = [];
  const entorno = { ...process.env, CUPS_SERVER: socket };
  return {
    socket,
    async agregarCola(nombre) {
      const impresora = await impresoraGrabadora(path.join(carpeta, `impresora-${impresoras.length + 1}`));
      impresoras.push(impresora);
      await ejecutar('/usr/sbin/lpadmin', ['-p', nombre, '-E', '-v', `socket://127.0.0.1:${impresora.puerto}`, '-m', 'raw'],
        { env: entorno });
      return impresora;
    },
    async cerrar() {
      if (!salio) {
        cupsd.kill('SIGTERM');
        await new Promise((r) => { cupsd.once('exit', r); setTimeout(r, 8000); });
      }
      await Promise.all(impresoras.map((i) => i.cerrar()));
      rmSync(carpeta, { recursive: true, force: true });
    },
  };
}
