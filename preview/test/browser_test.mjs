// The preview page in headless Chromium, from the file system:
//  - at frames across a shot, each view's camera world position and forward vector (read
//    back through the page's #frame=N hook) match the poses the shot was made from: a
//    hand-made shot, and the demo baked by `tavencam preview` against the bake's own
//    motion table (given --tavencam);
//  - a screenshot shows two views that are not blank and not the same;
//  - a page whose embedded shot is damaged shows a message in place of the views;
//  - the console stays free of errors throughout.
// Options: --template FILE (the built page), --fill TOOL (fills a page from files),
// --tavencam FILE (the command), --scratch DIR, --screenshot FILE (also save a screenshot).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { Browser } from './cdp.mjs';
import { FIRST, FPS, LAST, expectedPoses, writeFixture } from './fixture.mjs';
import { readMotionCsv } from './motion_csv.mjs';
import { decodePng } from './png.mjs';

const { values: opt } = parseArgs({
  options: {
    template: { type: 'string' },
    fill: { type: 'string' },
    tavencam: { type: 'string' },
    scratch: { type: 'string', default: 'browser_scratch' },
    screenshot: { type: 'string' },
  },
});

const failures = [];
function check(ok, message) {
  if (!ok) failures.push(message);
  return ok;
}

if (!opt.template || !existsSync(opt.template)) {
  console.error(`The page template ${opt.template ?? '(none given)'} is missing: the build ` +
                'makes it (target tavencam_preview_page) once `npm ci` has run in preview/ ' +
                '(scripts/test runs both).');
  process.exit(1);
}
const scratch = resolve(opt.scratch);
rmSync(scratch, { recursive: true, force: true });
mkdirSync(scratch, { recursive: true });

function fillFixturePage() {
  const dir = join(scratch, 'fixture');
  mkdirSync(dir, { recursive: true });
  const files = writeFixture(dir);
  const page = join(dir, 'preview.html');
  execFileSync(opt.fill, [opt.template, files.gltf, files.meta, page], { stdio: 'inherit' });
  return page;
}

// The demo scene (`tavencam demo`) made into a page by `tavencam preview`, which also
// writes the bake's motion table beside it.
function bakeDemoPage() {
  const demo = join(scratch, 'demo');
  const out = join(scratch, 'demo-preview');
  const quiet = { stdio: ['ignore', 'ignore', 'inherit'] };
  execFileSync(opt.tavencam, ['demo', '--out', demo], quiet);
  // The command's own template (the one the build made), as a user runs it.
  execFileSync(opt.tavencam, ['preview', join(demo, 'scene.json'), '--out', out, '--quiet'], quiet);
  return { page: join(out, 'preview.html'), csv: join(out, 'motion.csv') };
}

const TOLERANCE = 1e-6;

function distance(a, b) {
  return Math.max(...a.map((v, i) => Math.abs(v - b[i])));
}

// Shows a frame through the hash hook and returns what the page wrote.
async function probeFrame(browser, frame) {
  await browser.evaluate(`location.hash = '#frame=${frame}'`);
  await browser.waitFor(`document.getElementById('probe').dataset.frame === '${frame}'`);
  return JSON.parse(await browser.evaluate("document.getElementById('probe').textContent"));
}

async function open(browser, page, frame) {
  await browser.navigate(`${pathToFileURL(page).href}#frame=${frame}`);
  return browser.waitFor("document.body.dataset.state !== 'loading' && document.body.dataset.state");
}

// Compares the page's camera poses at frames with the expected ones, view by view.
async function checkPoses(browser, label, frames, expected) {
  for (const frame of frames) {
    const probe = await probeFrame(browser, frame);
    const want = expected(frame);
    for (const view of ['handheld', 'keyed']) {
      for (const what of ['position', 'forward']) {
        const d = distance(probe[view][what], want[view][what]);
        check(d <= TOLERANCE, `${label}: frame ${frame}, ${view} camera ${what} ` +
              `${JSON.stringify(probe[view][what])} is ${d} from ${JSON.stringify(want[view][what])}`);
      }
    }
  }
}

// Distinct colours in an RGBA image, and the share of pixels in which two images differ.
function colours(image) {
  const seen = new Set();
  for (let i = 0; i < image.pixels.length; i += 4) seen.add(image.pixels.readUInt32BE(i));
  return seen.size;
}
function differingShare(a, b) {
  let differ = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    if (a.pixels.readUInt32BE(i) !== b.pixels.readUInt32BE(i)) ++differ;
  }
  return differ / (a.width * a.height);
}

async function checkScreenshot(browser, label, frame, saveAs) {
  await probeFrame(browser, frame);
  const rects = await browser.evaluate(`['view-keyed', 'view-handheld'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  })`);
  // One capture at a time: the protocol does not take overlapping captures of one page.
  const keyed = decodePng(await browser.screenshot(rects[0]));
  const handheld = decodePng(await browser.screenshot(rects[1]));
  for (const [name, image] of [['keyed', keyed], ['hand-held', handheld]]) {
    check(colours(image) >= 16, `${label}: frame ${frame}: the ${name} view looks blank ` +
          `(${colours(image)} colours)`);
  }
  const share = differingShare(keyed, handheld);
  check(share >= 0.01, `${label}: frame ${frame}: the two views are nearly the same ` +
        `(${(share * 100).toFixed(2)}% of pixels differ)`);
  if (saveAs) writeFileSync(saveAs, await browser.screenshot());
}

// The plot's cursor stands on the plot's column of the shown frame (the columns of the
// first and last frame are in the page's metadata).
async function checkPlotCursor(browser, label, frames) {
  const plot = await browser.evaluate("JSON.parse(document.getElementById('tavencam-meta').textContent).plot");
  const meta = await browser.evaluate("JSON.parse(document.getElementById('tavencam-meta').textContent)");
  if (!check(plot !== null, `${label}: the page has no offset plot`)) return;
  await browser.waitFor("document.getElementById('plot-image').complete && document.getElementById('plot-image').naturalWidth > 0");
  for (const frame of frames) {
    await probeFrame(browser, frame);
    const at = await browser.evaluate(`(() => {
      const image = document.getElementById('plot-image').getBoundingClientRect();
      const cursor = document.getElementById('plot-cursor').getBoundingClientRect();
      return { x: (cursor.left + cursor.width / 2 - image.left) * ${plot.width} / image.width,
               height: cursor.height, imageHeight: image.height };
    })()`);
    const span = meta.last_frame - meta.first_frame;
    const want = plot.first_frame_x + ((frame - meta.first_frame) * (plot.last_frame_x - plot.first_frame_x)) / span;
    check(Math.abs(at.x - want) <= 1.5 && Math.abs(at.height - at.imageHeight) <= 1,
          `${label}: frame ${frame}: the plot cursor is at column ${at.x.toFixed(1)} ` +
          `(${at.height}px high), not ${want.toFixed(1)} (${at.imageHeight}px)`);
  }
}

// The keyboard: arrows step one frame (also with the frame slider focused, which would
// otherwise step too), space plays at the scene's rate and pauses.
async function checkKeys(browser, label, fps) {
  await probeFrame(browser, 3);
  const shown = async () => Number(await browser.evaluate("document.getElementById('scrub').value"));
  const cases = [
    { keys: ['ArrowRight'], frame: 4 },
    { keys: ['ArrowRight', 'ArrowRight', 'ArrowLeft'], frame: 5 },
    { focus: 'scrub', keys: ['ArrowRight'], frame: 6 },
    { focus: 'scrub', keys: ['ArrowLeft', 'ArrowLeft'], frame: 4 },
  ];
  for (const { focus, keys, frame } of cases) {
    if (focus) await browser.evaluate(`document.getElementById('${focus}').focus()`);
    for (const key of keys) await browser.press(key);
    const now = await shown();
    check(now === frame, `${label}: after ${keys.join(', ')}${focus ? ` on the ${focus}` : ''} ` +
          `the page shows frame ${now}, not ${frame}`);
  }
  await browser.evaluate('document.activeElement.blur()');
  const before = await shown();
  await browser.press(' ');
  const started = Date.now();
  await new Promise((r) => setTimeout(r, 400));
  await browser.press(' ');
  const seconds = (Date.now() - started) / 1000;
  const advanced = (await shown()) - before;
  const label2 = await browser.evaluate("document.getElementById('play').textContent");
  // Loose bounds: timers of a headless browser are not exact, but a page that ignored the
  // frame rate (one frame per drawn picture, or none) falls outside them.
  check(advanced >= 0.5 * 0.4 * fps && advanced <= 1.5 * seconds * fps + 2,
        `${label}: playing for ${seconds.toFixed(2)} s at ${fps} fps advanced ${advanced} frames`);
  check(label2 === 'Play', `${label}: after space twice the play button reads "${label2}"`);
  const paused = await shown();
  await new Promise((r) => setTimeout(r, 200));
  check((await shown()) === paused, `${label}: the page kept playing after the second space`);
}

// Damaged shots: each mutation of the embedded shot must put a message that says what is
// wrong in place of the views.
const SHOT_START = '<script type="application/json" id="tavencam-shot">';
const damages = [
  { name: 'cut short', damage: (text) => text.slice(0, text.length >> 1), message: /not valid glTF.*JSON/ },
  { name: 'not glTF', damage: () => '{"hello": "world"}', message: /not valid glTF.*asset/ },
  {
    name: 'buffer cut short',
    damage: (text) => text.replace(/(base64,[A-Za-z0-9+/]{64})[A-Za-z0-9+/=]*/, '$1'),
    message: /could not be loaded/,
  },
  {
    name: 'no camera',
    damage: (text) => {
      const gltf = JSON.parse(text);
      for (const node of gltf.nodes) delete node.camera;
      return JSON.stringify(gltf);
    },
    message: /no camera/,
  },
];

function damagedPage(page, damage, out) {
  const html = readFileSync(page, 'utf8');
  const start = html.indexOf(SHOT_START) + SHOT_START.length;
  const end = html.indexOf('</script>', start);
  writeFileSync(out, html.slice(0, start) + damage(html.slice(start, end)) + html.slice(end));
  return out;
}

async function checkDamaged(browser, page) {
  for (const { name, damage, message } of damages) {
    const bad = damagedPage(page, damage, join(scratch, `damaged-${name.replace(/ /g, '-')}.html`));
    const state = await open(browser, bad, 3);
    const shown = await browser.evaluate(`({
      text: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
      views: getComputedStyle(document.getElementById('views')).display,
    })`);
    check(state === 'error' && message.test(shown.text) && shown.views === 'none',
          `shot ${name}: state ${state}, views ${shown.views}, message "${shown.text}"`);
  }
}

const browser = await Browser.launch(process.env.CHROMIUM || undefined);
try {
  const page = fillFixturePage();
  const state = await open(browser, page, FIRST);
  if (check(state === 'ready', `hand-made shot: the page did not start: ` +
            await browser.evaluate("document.getElementById('message').textContent"))) {
    await checkPoses(browser, 'hand-made shot', [FIRST, 1, 7, 13, 20, LAST], expectedPoses);
    const probe = await probeFrame(browser, 7);
    check(distance(probe.handheld.position, probe.keyed.position) > 1e-3,
          'hand-made shot: the views show the same camera position at frame 7');
    await checkScreenshot(browser, 'hand-made shot', 13);
    await checkPlotCursor(browser, 'hand-made shot', [FIRST, 10, LAST]);
    await checkKeys(browser, 'hand-made shot', FPS);
  }
  if (opt.tavencam) {
    const demo = bakeDemoPage();
    const poses = readMotionCsv(demo.csv);
    const frames = [...poses.keys()];
    const [first, last] = [frames[0], frames[frames.length - 1]];
    const at = (share) => first + Math.round(share * (last - first));
    const demoState = await open(browser, demo.page, first);
    if (check(demoState === 'ready', 'demo: the page did not start: ' +
              await browser.evaluate("document.getElementById('message').textContent"))) {
      await checkPoses(browser, 'demo', [first, first + 1, at(0.25), at(0.5) + 1, at(0.75), last - 1, last],
                       (frame) => poses.get(frame));
      await checkScreenshot(browser, 'demo', at(0.5), opt.screenshot);
      await checkPlotCursor(browser, 'demo', [first, at(0.5), last]);
    }
  }
  await checkDamaged(browser, page);
  for (const problem of browser.problems) check(false, `console: ${problem}`);
} finally {
  await browser.close();
}

if (failures.length) {
  console.error(`preview browser test: ${failures.length} failure(s):\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('preview browser test passed');
