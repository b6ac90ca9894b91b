// Builds the page template (dist/preview.html, or the file --out names; the build runs
// it with --out into its own tree): the page with its style, its bundled script, the
// engine in WebAssembly (--engine FILE.wasm, as base64) and the settings table the build
// exported (--settings FILE.json) inlined, so that the page is one file that opens from
// the file system. The shot and its metadata stay as the placeholders @@TAVENCAM_SHOT@@
// and @@TAVENCAM_META@@, which `tavencam preview` fills.
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const src = (name) => join(here, 'src', name);
const { values: opt } = parseArgs({
  options: { out: { type: 'string' }, engine: { type: 'string' }, settings: { type: 'string' } },
});

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

// The packages come from package-lock.json through `npm ci`, which the set-up commands
// (scripts/demo, scripts/test) run; say so rather than fail on a missing import.
for (const pkg of ['esbuild', 'three']) {
  if (!existsSync(join(here, 'node_modules', pkg, 'package.json'))) {
    fail(`${join(here, 'node_modules', pkg)} is missing: run \`npm ci\` in ${here} ` +
         '(scripts/demo and scripts/test do)');
  }
}
const { build } = await import('esbuild');

const bundle = await build({
  entryPoints: [src('main.js')],
  bundle: true,
  format: 'esm',
  target: 'es2020',
  minify: true,
  legalComments: 'eof',
  write: false,
  logLevel: 'warning',
});
const script = bundle.outputFiles[0].text;

// The script sits inside <script>: it must not close the element, and it must not contain
// the placeholders that the command looks for exactly once.
if (/<\/script/i.test(script)) fail('the bundled script contains "</script"');
for (const marker of ['@@TAVENCAM_SHOT@@', '@@TAVENCAM_META@@']) {
  if (script.includes(marker)) fail(`the bundled script contains the placeholder ${marker}`);
}

// The engine and the settings table, made by the build (preview/CMakeLists.txt).
if (!opt.engine || !existsSync(opt.engine)) fail(`the engine ${opt.engine ?? '(no --engine)'} is missing`);
if (!opt.settings || !existsSync(opt.settings)) fail(`the settings ${opt.settings ?? '(no --settings)'} are missing`);
const engine = readFileSync(opt.engine).toString('base64');
let settings;
try {
  settings = JSON.stringify(JSON.parse(readFileSync(opt.settings, 'utf8')));
} catch (e) {
  fail(`${opt.settings}: ${e.message}`);
}
// '<' only occurs inside JSON strings, where \u003c is the same character.
settings = settings.replace(/</g, '\\u003c');

const page = readFileSync(src('page.html'), 'utf8')
  .replace('/*@@STYLE@@*/', () => readFileSync(src('page.css'), 'utf8'))
  .replace('@@TAVENCAM_ENGINE@@', () => engine)
  .replace('@@TAVENCAM_SETTINGS@@', () => settings)
  .replace('/*@@SCRIPT@@*/', () => script);

const out = opt.out ? resolve(opt.out) : join(here, 'dist', 'preview.html');
mkdirSync(dirname(out), { recursive: true });
writeFileSync(`${out}.tmp`, page);
renameSync(`${out}.tmp`, out);
console.log(`built ${out} (${page.length} bytes)`);
