// Builds the page into a folder of static files: node build.js OUTDIR [ENGINE_DIR]
// ENGINE_DIR holds the WebAssembly engine's browser files (default ../dist/web: those
// `make wasm` writes); they are copied beside the page, which starts tessaryn.js as its
// worker.
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [outArg, engineArg] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: node build.js OUTDIR [ENGINE_DIR]');
  process.exit(2);
}
const out = resolve(outArg);
const engineDir = resolve(engineArg || join(here, '..', 'dist', 'web'));
const engineFiles = existsSync(engineDir) ? readdirSync(engineDir).filter(f => /^tessaryn.*\.(js|wasm)$/.test(f)) : [];
if (!engineFiles.includes('tessaryn.js')) {
  console.error(`build.js: no tessaryn.js in ${engineDir} (make wasm writes it)`);
  process.exit(1);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
await build({
  entryPoints: { app: join(here, 'src', 'main.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  outdir: out,
  legalComments: 'linked',
  logLevel: 'warning',
});
await build({
  entryPoints: { app: join(here, 'src', 'app.css') },
  bundle: true,
  minify: true,
  outdir: out,
  logLevel: 'warning',
});
for (const f of ['index.html', 'icon.svg', '_headers', '.htaccess']) copyFileSync(join(here, f), join(out, f));
copyFileSync(join(here, '..', 'LICENSE'), join(out, 'LICENSE'));
for (const f of engineFiles) copyFileSync(join(engineDir, f), join(out, f));

// The service worker keeps every file the page loads; its version is their checksum, so
// that a new build replaces the kept copies.
const files = readdirSync(out).filter(f => !f.startsWith('_') && !f.startsWith('.') && f !== 'sw.js' && !f.endsWith('.LEGAL.txt'));
const hash = createHash('sha256');
for (const f of files.sort()) hash.update(f).update(readFileSync(join(out, f)));
const list = ['./', ...files].map(f => JSON.stringify(f)).join(', ');
writeFileSync(
  join(out, 'sw.js'),
  readFileSync(join(here, 'sw.js'), 'utf8').replace('__VERSION__', hash.digest('hex').slice(0, 16)).replace('__FILES__', `[${list}]`),
);
console.log(`built the page into ${out} (engine from ${engineDir}: ${engineFiles.join(', ')})`);
