// The preview page in headless Chromium, from the file system:
//  - at frames across a shot, each view's camera world position and forward vector (read
//    back through the page's #frame=N hook) match the poses the shot was made from: a
//    hand-made shot, and the demo baked by `tavencam preview` against the bake's own
//    motion table (given --tavencam);
//  - the camera switch names every camera and looks through each with its own lens;
//  - the plot is as wide as the timeline's slider and its cursor stands on the slider's
//    frame, also zoomed in;
//  - a screenshot shows two views that are not blank and not the same;
//  - tuning (given --tavencam): the motion the page's engine evaluates equals the bake's
//    motion table within 1e-9 at every frame, at the shot's own settings and after a
//    table of changes through the page's address and its controls (one per layer,
//    springs, limits, the rig, presets) against `tavencam bake` with the same settings;
//    the page's command line bakes the same table, its preset file loaded by the bake
//    gives its motion, an out-of-range value is clamped and shown so; the time one
//    evaluation of a 10,000-frame shot takes and the time to the demo's first frame are
//    printed;
//  - a page whose embedded shot or settings block is damaged shows a message in place of
//    the views;
//  - the console stays free of errors throughout.
// Options: --template FILE (the built page), --fill TOOL (fills a page from files),
// --tavencam FILE (the command), --scratch DIR, --screenshot FILE (also save a screenshot).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { Browser } from './cdp.mjs';
import { FIRST, FPS, LAST, OVERVIEW, expectedPoses, writeFixture } from './fixture.mjs';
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
  return { page: join(out, 'preview.html'), csv: join(out, 'motion.csv'), scene: join(demo, 'scene.json'), dir: demo };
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

// The plot spans the timeline slider's width, and its cursor stands where the slider's
// thumb does (its centre runs from half a thumb inside one end to half a thumb inside the
// other), whole shot and zoomed in.
async function checkPlotCursor(browser, label, frames) {
  const at = async () => browser.evaluate(`(() => {
    const scrub = document.getElementById('scrub');
    const r = scrub.getBoundingClientRect();
    const canvas = document.getElementById('plot-canvas');
    const c = canvas.getBoundingClientRect();
    const thumb = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--thumb'));
    const [min, max, value] = [Number(scrub.min), Number(scrub.max), Number(scrub.value)];
    const share = max > min ? (value - min) / (max - min) : 0.5;
    return { thumb: r.left + thumb / 2 + share * (r.width - thumb), cursor: c.left + Number(canvas.dataset.cursorX),
             widths: [r.width, c.width], lefts: [r.left, c.left],
             window: [min, max], plotWindow: [Number(canvas.dataset.from), Number(canvas.dataset.to)] };
  })()`);
  const checkAt = async (what) => {
    const a = await at();
    check(Math.abs(a.widths[0] - a.widths[1]) <= 1 && Math.abs(a.lefts[0] - a.lefts[1]) <= 1,
          `${label}: ${what}: the plot (left ${a.lefts[1]}, ${a.widths[1]} wide) is not under the slider (left ${a.lefts[0]}, ${a.widths[0]} wide)`);
    check(Math.abs(a.thumb - a.cursor) <= 1.5 && a.window.join() === a.plotWindow.join(),
          `${label}: ${what}: the plot cursor is at ${a.cursor.toFixed(1)} over frames ${a.plotWindow}, the slider's thumb at ${a.thumb.toFixed(1)} over ${a.window}`);
    return a;
  };
  for (const frame of frames) {
    await probeFrame(browser, frame);
    await checkAt(`frame ${frame}`);
  }
  await probeFrame(browser, frames[1]);
  await browser.evaluate("document.getElementById('zoom-in').click()");
  const zoomed = await checkAt(`frame ${frames[1]} zoomed in`);
  const [first, last] = [frames[0], frames[frames.length - 1]];
  check(zoomed.window[1] - zoomed.window[0] < last - first && zoomed.window[0] <= frames[1] && frames[1] <= zoomed.window[1],
        `${label}: zoomed in on frame ${frames[1]}, the timeline spans ${zoomed.window}`);
  await browser.evaluate("document.getElementById('fit').click()");
  const whole = await checkAt('the whole shot again');
  check(whole.window.join() === `${first},${last}`, `${label}: "All" shows frames ${whole.window}, not ${first} to ${last}`);
}

// The camera switch lists every camera by its node's name; switching looks through that
// camera with its own vertical field of view and aspect ratio.
async function checkCameras(browser, label) {
  const names = await browser.evaluate("[...document.getElementById('camera').options].map((o) => o.textContent)");
  check(names.join() === 'Camera,Overview', `${label}: the camera switch lists ${JSON.stringify(names)}`);
  await browser.evaluate(`(() => { const s = document.getElementById('camera'); s.value = '1'; s.dispatchEvent(new Event('change')); })()`);
  const probe = await probeFrame(browser, 5);
  const lens = await browser.evaluate(`(() => {
    const c = document.getElementById('view-handheld');
    return { aspect: c.clientWidth / c.clientHeight, text: document.getElementById('lens').textContent };
  })()`);
  const want = OVERVIEW;
  check(probe.camera === 'Overview' && distance(probe.handheld.position, want.position) <= TOLERANCE &&
        distance(probe.handheld.forward, want.forward) <= TOLERANCE,
        `${label}: through "Overview" the page shows ${JSON.stringify(probe)}`);
  check(Math.abs(lens.aspect - want.aspect) < 0.02 && lens.text.startsWith(`${want.fovDegrees.toFixed(1)}\u00b0`),
        `${label}: "Overview" is drawn at aspect ${lens.aspect.toFixed(3)} with the lens "${lens.text}", ` +
        `not ${want.aspect} and ${want.fovDegrees.toFixed(1)} degrees`);
  await browser.evaluate(`(() => { const s = document.getElementById('camera'); s.value = '0'; s.dispatchEvent(new Event('change')); })()`);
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
  // Plays until a few frames have gone by, however slowly a loaded machine draws them (a
  // page that never advances times out here), then pauses.
  const least = Math.ceil(0.2 * fps);
  await browser.waitFor(`Number(document.getElementById('scrub').value) - ${before} >= ${least}`);
  await browser.press(' ');
  const seconds = (Date.now() - started) / 1000;
  // Playback loops over the shot: on a slow machine it may have gone round by the time
  // it pauses, so the frames it went on by are counted round the loop (the fewest it
  // can have played).
  const span = Number(await browser.evaluate(
      "(() => { const s = document.getElementById('scrub'); return s.max - s.min + 1; })()"));
  const advanced = ((((await shown()) - before) % span) + span) % span;
  const label2 = await browser.evaluate("document.getElementById('play').textContent");
  // A page that ignored the frame rate (one frame per drawn picture) runs ahead of the
  // time it played; timers of a headless browser are not exact, hence the margin.
  check(advanced <= 1.5 * seconds * fps + 2,
        `${label}: playing for ${seconds.toFixed(2)} s at ${fps} fps advanced ${advanced} frames`);
  check(label2 === 'Play', `${label}: after space twice the play button reads "${label2}"`);
  const paused = await shown();
  await new Promise((r) => setTimeout(r, 200));
  check((await shown()) === paused, `${label}: the page kept playing after the second space`);
}

// --- tuning -----------------------------------------------------------------------------

const EXACT = 1e-9;

// A bake's motion table: frame -> [x, y, z, h, p, b] (scene units, degrees).
function motionTable(path) {
  const [header, ...rows] = readFileSync(path, 'utf8').trim().split('\n');
  const columns = header.split(',');
  const at = ['frame', 'pos_x', 'pos_y', 'pos_z', 'rot_h', 'rot_p', 'rot_b'].map((name) => columns.indexOf(name));
  return new Map(rows.map((row) => {
    const v = row.split(',').map(Number);
    return [v[at[0]], at.slice(1).map((k) => v[k])];
  }));
}

let bakes = 0;
// `tavencam bake SCENE ARGS --format csv` into a folder of its own; its motion table.
function bake(scene, args) {
  const out = join(scratch, `bake-${++bakes}`);
  execFileSync(opt.tavencam, ['bake', scene, ...args, '--format', 'csv', '--out', out, '--quiet'],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  return join(out, 'motion.csv');
}

// The page's motion of a tuned item (the first when not named), in the table's units.
async function pageMotion(browser, item) {
  const motion = JSON.parse(await browser.evaluate('JSON.stringify(window.tavencamPreview.motion())'));
  const rows = item === undefined ? Object.values(motion)[0] : motion[item];
  if (!rows) return new Map();
  const deg = 180 / Math.PI;
  return new Map(rows.map(([frame, x, y, z, h, p, b]) => [frame, [x, y, z, h * deg, p * deg, b * deg]]));
}

const comparisons = { count: 0, worst: 0 };
function compareMotion(label, got, want) {
  let worst = 0;
  let where = null;
  for (const [frame, w] of want) {
    const g = got.get(frame);
    if (!check(g !== undefined, `${label}: the page has no frame ${frame}`)) return;
    for (let i = 0; i < 6; ++i) {
      const d = Math.abs(g[i] - w[i]);
      if (!(d <= worst)) [worst, where] = [d, { frame, i, g: g[i], w: w[i] }];
    }
  }
  check(got.size === want.size, `${label}: the page has ${got.size} frames, the bake ${want.size}`);
  check(worst <= EXACT, `${label}: the page's motion is ${worst} from the bake's at ${JSON.stringify(where)}`);
  comparisons.count += 1;
  comparisons.worst = Math.max(comparisons.worst, worst);
  return worst;
}

// Sets the page's address and waits until the page has shown it.
async function goTo(browser, hash) {
  await browser.evaluate(`location.hash = ${JSON.stringify(hash)}`);
  await browser.waitFor(`document.getElementById('probe').dataset.hash === location.hash`);
  return browser.evaluate("document.getElementById('settings-note').hidden ? '' : document.getElementById('settings-note').textContent");
}

function hashOf({ preset, sets = [] }, frame = 0) {
  return `#frame=${frame}` + (preset ? `&preset=${encodeURIComponent(preset)}` : '') +
         sets.map((set) => `&set=${encodeURIComponent(set)}`).join('');
}

function bakeArgs({ preset, sets = [] }) {
  return [...(preset ? ['--preset', preset] : []), ...sets.flatMap((set) => ['--set', set])];
}

// Runs the page's command line in the page's folder, which it names its input from (the
// command named by its path), with an output folder.
function runCommand(command, cwd) {
  const out = join(scratch, `command-${++bakes}`);
  execFileSync('bash', ['-c', `"$0" ${command.replace(/^tavencam /, '')} --format csv --out "$1" --quiet`, opt.tavencam, out],
               { stdio: ['ignore', 'ignore', 'inherit'], cwd });
  return join(out, 'motion.csv');
}

// Changes through the page's address, as if typed into the controls: each layer, the
// springs, the limits, the rig, the presets, and the names --set takes.
const TUNINGS = [
  { name: 'hand shake', sets: ['Shake Amount=2.5', 'Shake Speed=7'] },
  { name: 'body sway', sets: ['Sway Amount=2', 'Sway Speed=0.7'] },
  { name: 'micro jitter', sets: ['Jitter Amount=1.5', 'Jitter Speed=30'] },
  { name: 'walk cycle', sets: ['Bounce Amount=3', 'Footfall Hit=1.2', 'Step Rate=2.4'] },
  { name: 'breathing', sets: ['Breath Depth=1.5', 'Breath Rate=0.6'] },
  { name: 'heartbeat', sets: ['Pulse Amount=1.5'] },
  { name: 'fatigue', sets: ['Fatigue Onset=2', 'Fatigue Max=1'] },
  { name: 'turn tilt', sets: ['Tilt Amount=2'] },
  { name: 'wind', sets: ['Wind Force=2', 'Wind Gusts=0.9'] },
  { name: 'ground', sets: ['Roughness=0.8'] },
  { name: 'momentum lean', sets: ['Lean Amount=2'] },
  { name: 'warm up', sets: ['Settle Time=4'] },
  { name: 'layers off', sets: ['Hand Shake=off', 'Walk Cycle=off'] },
  { name: 'position spring', sets: ['Pos Stiffness=0.9', 'Pos Damping=0.1', 'Pos Mass=2'] },
  { name: 'rotation spring off', sets: ['Rot Spring=off'] },
  { name: 'angle limit', sets: ['Max Angle=0.5'] },
  { name: 'turn and speed limits', sets: ['Max Turn=20', 'Max Speed=0.05'] },
  { name: 'key guard', sets: ['Key Guard=20'] },
  { name: 'rig', sets: ['Rig Type=Steadicam'] },
  { name: 'preset', preset: 'Run' },
  { name: 'preset, then controls', preset: 'Gimbal', sets: ['Seed=77', 'Mix=0.4'] },
  { name: 'controls by tab and label and by identifier', sets: ['Motion/Shake Speed=9', '0x8202=on'] },
];

async function checkTuning(browser, scene, demoCsv, pageFolder) {
  compareMotion("demo: the page's engine at the shot's own settings", await pageMotion(browser), motionTable(demoCsv));
  for (const tuning of TUNINGS) {
    const label = `demo tuned (${tuning.name})`;
    const note = await goTo(browser, hashOf(tuning, 30));
    check(note === '', `${label}: the page reports "${note}"`);
    const want = motionTable(bake(scene, bakeArgs(tuning)));
    compareMotion(label, await pageMotion(browser), want);
    // The page's own command line bakes the same table.
    const command = await browser.evaluate('window.tavencamPreview.command()');
    compareMotion(`${label}: its command line ${command}`, motionTable(runCommand(command, pageFolder)), want);
  }

  // The controls themselves: a value typed beyond the range is clamped and the field
  // shows it; dragging a slider re-evaluates the shot.
  await goTo(browser, '#frame=0&set=Mix%3D1');
  const field = (name) => `document.querySelector('[data-name=${JSON.stringify(name)}] input[type=number]')`;
  await browser.evaluate(`(() => { const f = ${field('Shake Amount')}; f.value = '25'; f.dispatchEvent(new Event('change')); })()`);
  const shown = await browser.evaluate(`${field('Shake Amount')}.value`);
  check(shown === '10', `the Shake Amount field shows "${shown}" after 25 was typed, not the range's end 10`);
  await browser.evaluate(`(() => {
    const s = document.querySelector('[data-name="Sway Amount"] input[type=range]');
    s.value = '3.5'; s.dispatchEvent(new Event('input'));
  })()`);
  const typed = motionTable(bake(scene, ['--set', 'Shake Amount=10', '--set', 'Sway Amount=3.5']));
  compareMotion('demo tuned by its controls (Shake Amount typed beyond its range, Sway Amount dragged)', await pageMotion(browser), typed);

  // The preset file the page saves, loaded by the bake, gives the page's motion.
  // Max Angle has more decimals than the file keeps, and lies halfway between two of
  // its values: the page keeps it as the file will, rounded to the even one.
  await goTo(browser, hashOf({ preset: 'Walk', sets: ['Shake Amount=2.25', 'Pos Curve=on', 'Max Angle=0.0390625'] }));
  const command = await browser.evaluate('window.tavencamPreview.command()');
  check(command.endsWith("'Max Angle=0.039062'"), `the page holds Max Angle at 0.0390625 rounded as the preset file keeps it: ${command}`);
  const preset = join(scratch, 'page-preset.txt');
  writeFileSync(preset, await browser.evaluate('window.tavencamPreview.presetText()'));
  compareMotion('demo tuned, then baked with the page\'s preset file', await pageMotion(browser),
                motionTable(bake(scene, ['--preset-file', preset])));

  // The two buttons do their work without a console error, and say so.
  const noteAfter = async (id) => {
    await browser.evaluate(`(() => { document.getElementById('settings-note').hidden = true; document.getElementById('${id}').click(); })()`);
    await browser.waitFor("!document.getElementById('settings-note').hidden");
    return browser.evaluate("document.getElementById('settings-note').textContent");
  };
  const copied = await noteAfter('copy-command');
  check(/Copied the command|Select the command/.test(copied), `"Copy command" says "${copied}"`);
  const saved = await noteAfter('save-preset');
  check(/Saved the preset file/.test(saved), `"Save preset" says "${saved}"`);

  // Bad settings in the address are reported, and the rest applied.
  const note = await goTo(browser, '#frame=0&set=Shake%20Amont%3D2&set=Seed%3D12');
  check(/no control "Shake Amont"/.test(note), `a misspelt control in the address is reported as "${note}"`);
  compareMotion('demo with one good setting in the address beside a bad one', await pageMotion(browser),
                motionTable(bake(scene, ['--set', 'Seed=12'])));
}

// Shots whose engine inputs differ from the demo's: two modified cameras, a setting keyed
// in the scene (the page keeps its keys, and its control is disabled), chunks of frames
// after the scene's origin (the page replays the frames from the origin as the module
// does: frame 0, or the scene's first frame when that lies before 0 or far after it) and
// a look-at target.
function keyShakeAmount(scene) {
  const camera = scene.items.find((i) => i.name === 'Camera');
  const channels = camera.modifiers[0].blocks.find((b) => b.tag === 'TC3E');
  // The first channel is Shake Amount: three keys instead of its base value.
  channels.data.splice(0, 1, 'TCVP 1 1 0 0 3', '0 0.2', '4 3', '9 1');
}
// A second modified camera beside the first, with a seed of its own.
function addSecondCamera(scene) {
  const camera = scene.items.find((i) => i.name === 'Camera');
  const second = JSON.parse(JSON.stringify(camera));
  second.name = 'Second camera';
  second.position.x = second.position.x.map(([t, v]) => [t, v + 2]);
  const main = second.modifiers[0].blocks.find((b) => b.tag === 'TC3M');
  main.data[0][2] = 7; // the seed
  scene.items.push(second);
}
// Both response curves switched on and shaped: three points for the position curve, four
// for the rotation curve.
function shapeCurves(scene) {
  const camera = scene.items.find((i) => i.name === 'Camera');
  const block = camera.modifiers[0].blocks.find((b) => b.tag === 'TC3V');
  block.data = [[1, 3, 1, 4], [0, 0.4], [1.5, 1.8], [6, 0.7], [0, 1.6], [20, 0.3], [45, 1.9], [120, 1]];
}
const SHOTS = [
  { name: 'two modified cameras', edit: addSecondCamera, items: { Camera: 'motion_Camera.csv', 'Second camera': 'motion_Second_camera.csv' } },
  { name: 'a setting keyed in the scene', edit: keyShakeAmount, keyed: 'Shake Amount' },
  { name: 'response curves of its own', edit: shapeCurves },
  {
    name: 'a camera with a lens of its own',
    edit: (scene) => { scene.items.find((i) => i.name === 'Camera').lens = { vertical_fov: 28, aspect_ratio: 2.35, near: 0.2, far: 450 }; },
    lens: { fov: 28, aspect: 2.35, near: 0.2, far: 450 },
  },
  { name: 'frames 120 to 300 of the demo', args: ['--frames', '120-300'] },
  { name: 'a chunk of a scene numbered from before 0', edit: (scene) => { scene.frame_range = [-40, 300]; }, args: ['--frames', '10-200'] },
  { name: 'a chunk of a scene numbered from far after 0', edit: (scene) => { scene.frame_range = [1200000, 1200150]; },
    args: ['--frames', '1200060-1200150'] },
  { name: 'a look-at target', args: ['--set', 'Target=Crate'] },
];

async function checkShots(browser, demo) {
  for (const shot of SHOTS) {
    const dir = join(scratch, `shot-${shot.name.replace(/\W+/g, '-')}`);
    mkdirSync(dir, { recursive: true });
    const scene = JSON.parse(readFileSync(join(demo, 'scene.json'), 'utf8'));
    if (shot.edit) shot.edit(scene);
    writeFileSync(join(dir, 'scene.json'), JSON.stringify(scene));
    execFileSync(opt.tavencam, ['preview', join(dir, 'scene.json'), ...(shot.args ?? []), '--out', join(dir, 'out'), '--quiet'],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    const label = `${shot.name}`;
    const state = await open(browser, join(dir, 'out', 'preview.html'), 200);
    if (!check(state === 'ready', `${label}: the page did not start`)) continue;
    const tables = shot.items ?? { [undefined]: 'motion.csv' };
    for (const [item, csv] of Object.entries(tables)) {
      compareMotion(`${label}: the page's engine at the shot's own settings (${item})`,
                    await pageMotion(browser, shot.items ? item : undefined), motionTable(join(dir, 'out', csv)));
    }
    const own = motionTable(join(dir, 'out', Object.values(tables)[0]));
    if (shot.items) {
      const names = await browser.evaluate("[...document.getElementById('camera').options].map((o) => o.textContent)");
      check(Object.keys(shot.items).every((n) => names.includes(n)), `${label}: the camera switch lists ${JSON.stringify(names)}`);
    }
    if (shot.lens) {
      const probe = await probeFrame(browser, 100);
      const shown = await browser.evaluate(`(() => {
        const c = document.getElementById('view-handheld');
        return c.clientWidth / c.clientHeight;
      })()`);
      const { lens } = probe;
      check(Math.abs(lens.fov - shot.lens.fov) < 1e-4 && Math.abs(lens.near - shot.lens.near) < 1e-6 &&
            Math.abs(lens.far - shot.lens.far) < 1e-3 && Math.abs(lens.aspect - shot.lens.aspect) < 1e-6 &&
            Math.abs(shown - shot.lens.aspect) < 0.02,
            `${label}: the page looks through ${JSON.stringify(lens)} in views of aspect ${shown.toFixed(3)}, not ${JSON.stringify(shot.lens)}`);
    }
    if (shot.keyed) {
      const disabled = await browser.evaluate(`document.querySelector('[data-name=${JSON.stringify(shot.keyed)}] input[type=number]').disabled`);
      check(disabled, `${label}: the control of the keyed "${shot.keyed}" can be moved`);
      const note = await goTo(browser, hashOf({ sets: [`${shot.keyed}=5`] }, 200));
      check(/keyed in the scene/.test(note), `${label}: setting the keyed "${shot.keyed}" reports "${note}"`);
      compareMotion(`${label}: after setting it`, await pageMotion(browser), own);
    }
    // A change on top: the bake of the same input with the same settings.
    const tuning = { preset: 'Documentary', sets: ['Sway Amount=1.5'] };
    await goTo(browser, hashOf(tuning, 200));
    const baked = bake(join(dir, 'scene.json'), [...(shot.args ?? []), ...bakeArgs(tuning)]);
    for (const [item, csv] of Object.entries(tables)) {
      compareMotion(`${label}, tuned (${item})`, await pageMotion(browser, shot.items ? item : undefined),
                    motionTable(join(dirname(baked), csv)));
    }
  }
}

// A 10,000-frame shot (the demo held after its last key): the time one evaluation of
// the whole shot takes in the page, and the demo's time to its first frame.
async function measureSpeed(browser, demo) {
  const scene = JSON.parse(readFileSync(join(demo, 'scene.json'), 'utf8'));
  scene.frame_range = [0, 9999];
  const long = join(scratch, 'long');
  mkdirSync(long, { recursive: true });
  writeFileSync(join(long, 'scene.json'), JSON.stringify(scene));
  execFileSync(opt.tavencam, ['preview', join(long, 'scene.json'), '--out', join(long, 'preview'), '--quiet'],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const state = await open(browser, join(long, 'preview', 'preview.html'), 5000);
  if (!check(state === 'ready', 'the 10,000-frame page did not start')) return;
  const times = await browser.evaluate('window.tavencamPreview.timeEvaluations(21)');
  times.sort((a, b) => a - b);
  console.log(`10,000-frame shot: one evaluation of the whole shot takes ${times[10].toFixed(1)} ms ` +
              `(median of 21; fastest ${times[0].toFixed(1)} ms, slowest ${times[20].toFixed(1)} ms)`);
  // A control dragged: evaluation, views and plot drawn again.
  const drag = await browser.evaluate(`(() => {
    const s = document.querySelector('[data-name="Shake Amount"] input[type=range]');
    const t0 = performance.now();
    for (let i = 0; i < 10; ++i) { s.value = String(1 + i / 10); s.dispatchEvent(new Event('input')); }
    return (performance.now() - t0) / 10;
  })()`);
  console.log(`10,000-frame shot: a slider step (evaluation, both views, the plot) takes ${drag.toFixed(1)} ms`);
}

// Damaged shots: each mutation of the embedded shot, or of the settings block in its
// metadata, must put a message that says what is wrong in place of the views.
const BLOCKS = {
  shot: '<script type="application/json" id="tavencam-shot">',
  meta: '<script type="application/json" id="tavencam-meta">',
};
const editMeta = (edit) => (text) => {
  const meta = JSON.parse(text);
  edit(meta);
  return JSON.stringify(meta);
};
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
const settingsDamages = [
  { name: 'settings block not an object', damage: editMeta((m) => { m.engine = [1]; }), message: /settings block is not a JSON object/ },
  { name: 'keyed motion cut short', damage: editMeta((m) => { m.engine.items[0].keyed = m.engine.items[0].keyed.slice(0, 40); }), message: /keyed motion of "Camera" holds 30 bytes, not 3249 numbers/ },
  { name: 'keyed motion not base64', damage: editMeta((m) => { m.engine.items[0].keyed = '#'.repeat(12); }), message: /keyed motion of "Camera" is not base64/ },
  { name: 'a channel missing', damage: editMeta((m) => { delete m.engine.items[0].channels.ShakeAmount; }), message: /"Camera" has no value for the channel ShakeAmount/ },
  { name: 'a control missing', damage: editMeta((m) => { delete m.engine.items[0].controls['0x8102']; }), message: /"Camera" has no value for "Seed"/ },
  { name: 'frames not the shot', damage: editMeta((m) => { m.engine.count -= 5; }), message: /covers frames 0 to 355, not the shot's 0 to 360/ },
  { name: 'no items', damage: editMeta((m) => { m.engine.items = []; }), message: /settings block holds no item/ },
];

function damagedPage(page, block, damage, out) {
  const html = readFileSync(page, 'utf8');
  const start = html.indexOf(BLOCKS[block]) + BLOCKS[block].length;
  const end = html.indexOf('</script>', start);
  writeFileSync(out, html.slice(0, start) + damage(html.slice(start, end)) + html.slice(end));
  return out;
}

async function checkDamaged(browser, page, block, table) {
  for (const { name, damage, message } of table) {
    const bad = damagedPage(page, block, damage, join(scratch, `damaged-${name.replace(/ /g, '-')}.html`));
    const state = await open(browser, bad, 3);
    const shown = await browser.evaluate(`({
      text: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
      views: getComputedStyle(document.getElementById('views')).display,
    })`);
    check(state === 'error' && message.test(shown.text) && shown.views === 'none',
          `${block} ${name}: state ${state}, views ${shown.views}, message "${shown.text}"`);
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
    await checkCameras(browser, 'hand-made shot');
    await checkKeys(browser, 'hand-made shot', FPS);
  }
  if (opt.tavencam) {
    const demo = bakeDemoPage();
    const poses = readMotionCsv(demo.csv);
    const frames = [...poses.keys()];
    const [first, last] = [frames[0], frames[frames.length - 1]];
    const at = (share) => first + Math.round(share * (last - first));
    const opened = Date.now();
    const demoState = await open(browser, demo.page, first);
    const firstFrame = Date.now() - opened;
    if (check(demoState === 'ready', 'demo: the page did not start: ' +
              await browser.evaluate("document.getElementById('message').textContent"))) {
      console.log(`demo page: the first frame is shown ${firstFrame} ms after it is opened`);
      await checkPoses(browser, 'demo', [first, first + 1, at(0.25), at(0.5) + 1, at(0.75), last - 1, last],
                       (frame) => poses.get(frame));
      await checkScreenshot(browser, 'demo', at(0.5), opt.screenshot);
      await checkPlotCursor(browser, 'demo', [first, at(0.5), last]);
      await checkTuning(browser, demo.scene, demo.csv, dirname(demo.page));
      await checkShots(browser, demo.dir);
      await checkDamaged(browser, demo.page, 'meta', settingsDamages);
      await measureSpeed(browser, demo.dir);
    }
  }
  await checkDamaged(browser, page, 'shot', damages);
  if (comparisons.count) {
    console.log(`the page's motion against ${comparisons.count} motion tables: at most ${comparisons.worst} apart ` +
                '(scene units and degrees)');
  }
  for (const problem of browser.problems) check(false, `console: ${problem}`);
} finally {
  await browser.close();
}

if (failures.length) {
  console.error(`preview browser test: ${failures.length} failure(s):\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('preview browser test passed');
