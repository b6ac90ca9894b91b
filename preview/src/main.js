// The preview page: the baked shot seen through a camera of the shot, the keyed move on
// the left and the hand-held move on the right, with a timeline, the offset plot and the
// settings panel that tunes the shot live.
//
// The build embeds the engine (WebAssembly, engine.js) and the exported settings table
// (settings.js); `tavencam preview` fills two JSON blocks into the built page: the shot
// (glTF 2.0 with its buffer as a data URI, read here by three.js's own glTF loader, its
// keys then taken to double precision from the shot's float64 copies, see shot.js) and a
// metadata record (fps, frame range, item names, the camera to look through, and the
// settings block: every modified item's settings and engine inputs, see tuning.js). When
// the shot carries a settings block the page evaluates the hand-held motion itself, at
// the settings the panel holds, and re-evaluates the whole shot at every change.
//
// The page's address takes `#frame=N`, `preset=NAME` and `set=CONTROL=VALUE` (URL-encoded,
// CONTROL as `tavencam bake --set` names it), joined by '&': the settings are applied as
// if chosen and typed into the controls, then frame N of the re-evaluated shot is shown.
// Test hooks: with a frame in the address, each view's camera world position and forward
// vector (glTF axes: right-handed, Y up) are written as JSON into <pre id="probe">;
// window.tavencamPreview gives the page's motion and its evaluation time; <body
// data-state> is "ready" once a frame is shown, "error" when the shot could not be read.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { loadEngine } from './engine.js';
import { SettingsPanel } from './panel.js';
import { Plot } from './plot.js';
import { readSettingsTable, presetFileText, shellWord } from './settings.js';
import { BoundClip, HANDHELD, KEYED, ShotError, checkShotText, preferDoublePrecision, readMeta } from './shot.js';
import { Tuning, gltfPose } from './tuning.js';

const $ = (id) => document.getElementById(id);

function fail(message) {
  document.body.dataset.state = 'error';
  const box = $('message');
  box.textContent = message;
  box.hidden = false;
}

function loadShot(text) {
  return new Promise((resolve, reject) => {
    new GLTFLoader().parse(text, '', resolve, (e) =>
      reject(new ShotError(`The embedded shot could not be loaded: ${e && e.message ? e.message : e}`)));
  });
}

// ---------------------------------------------------------------------------------------
// Scene dressing: a ground grid, light, and a solid with its name for every item.

const ITEM_SIZE = 0.5; // edge of an item's box, scene units
const LABEL_HEIGHT = 0.35; // height of a name label, scene units
const GROUND_HALF_SIZE = 60; // the ground grid spans this far from the origin, scene units

function nameLabel(text) {
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d');
  const font = '600 40px system-ui, sans-serif';
  ctx.font = font;
  canvas.width = Math.ceil(ctx.measureText(text).width) + 24;
  canvas.height = 56;
  ctx.font = font;
  ctx.fillStyle = 'rgba(20, 22, 26, 0.7)';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = '#ffffff';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, 12, canvas.height / 2);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: texture, depthTest: false }));
  sprite.scale.set((LABEL_HEIGHT * canvas.width) / canvas.height, LABEL_HEIGHT, 1);
  sprite.renderOrder = 1;
  return sprite;
}

// Adds a solid under every item node, and returns the labels with the nodes they follow
// and their solids (the camera looked through hides its own).
function dressItems(gltf) {
  const labels = [];
  const json = gltf.parser.json;
  let index = 0;
  const nodes = [];
  gltf.scene.traverse((object) => {
    const association = gltf.parser.associations.get(object);
    if (association && association.nodes !== undefined) nodes.push([object, association]);
  });
  for (const [object, association] of nodes) {
    const name = json.nodes[association.nodes].name ?? `node ${association.nodes}`;
    const color = new THREE.Color().setHSL((index++ * 0.137) % 1, 0.55, 0.55);
    const geometry = object.isCamera
      ? new THREE.ConeGeometry(ITEM_SIZE * 0.5, ITEM_SIZE, 4).rotateX(Math.PI / 2)
      : new THREE.BoxGeometry(ITEM_SIZE, ITEM_SIZE, ITEM_SIZE);
    const mesh = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({ color }));
    object.add(mesh);
    const label = nameLabel(name);
    gltf.scene.add(label);
    labels.push({ label, node: object, mesh });
  }
  return labels;
}

function placeLabels(labels) {
  const at = new THREE.Vector3();
  for (const { label, node } of labels) {
    node.getWorldPosition(at);
    label.position.set(at.x, at.y + ITEM_SIZE * 0.5 + LABEL_HEIGHT, at.z);
  }
}

// A ground grid of one-unit cells, every tenth line brighter. Each line is made of
// one-cell pieces: a line reaching far behind the camera is clipped badly by some
// software rasterisers (headless browsers), which then drop the whole line.
function groundGrid(halfSize) {
  const positions = [];
  const colors = [];
  const minor = new THREE.Color(0xb4bcc4);
  const major = new THREE.Color(0xe8ecf0);
  for (let i = -halfSize; i <= halfSize; ++i) {
    const c = i % 10 === 0 ? major : minor;
    for (let j = -halfSize; j < halfSize; ++j) {
      positions.push(i, 0, j, i, 0, j + 1, j, 0, i, j + 1, 0, i);
      for (let k = 0; k < 4; ++k) colors.push(c.r, c.g, c.b);
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(colors, 3));
  return new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ vertexColors: true, toneMapped: false }));
}

function buildWorld(gltf) {
  const world = new THREE.Scene();
  world.background = new THREE.Color(0x87a7c4);
  world.add(new THREE.HemisphereLight(0xdde8f4, 0x4a4438, 2.2));
  const sun = new THREE.DirectionalLight(0xffffff, 1.6);
  sun.position.set(10, 20, 8);
  world.add(sun);
  // One-unit grid over a plain ground a little below it.
  world.add(groundGrid(GROUND_HALF_SIZE));
  const ground = new THREE.Mesh(
    new THREE.PlaneGeometry(2 * GROUND_HALF_SIZE, 2 * GROUND_HALF_SIZE).rotateX(-Math.PI / 2),
    new THREE.MeshLambertMaterial({ color: 0x56604e }),
  );
  ground.position.y = -0.01;
  world.add(ground);
  world.add(gltf.scene);
  return world;
}

// Every camera of the shot with its node's name and its lens, in node order.
function shotCameras(gltf) {
  const json = gltf.parser.json;
  const cameras = [];
  gltf.scene.traverse((o) => {
    if (!o.isCamera) return;
    const a = gltf.parser.associations.get(o);
    const node = a && a.nodes !== undefined ? a.nodes : -1;
    const name = node >= 0 ? json.nodes[node].name ?? `node ${node}` : o.name;
    const lens = node >= 0 ? json.cameras?.[json.nodes[node].camera]?.perspective : undefined;
    cameras.push({ camera: o, name, node, aspect: isFinite(lens?.aspectRatio) && lens.aspectRatio > 0 ? lens.aspectRatio : null });
  });
  if (cameras.length === 0) throw new ShotError('The embedded shot has no camera to look through.');
  return cameras;
}

// ---------------------------------------------------------------------------------------
// The page.

const DEG = 180 / Math.PI;
const MIN_WINDOW = 10; // fewest frames the timeline zooms in to
const MAX_PATH_POINTS = 2000; // points of the keyed path drawn in the hand-held view
const PATH_HEIGHT = 0.02; // the keyed path's height over the ground, scene units

class Preview {
  constructor(gltf, meta, table, tuning) {
    this.gltf = gltf;
    this.meta = meta;
    this.table = table;
    this.tuning = tuning;
    this.fps = meta.fps;
    this.first = meta.first_frame;
    this.last = meta.last_frame;
    this.from = this.first;
    this.to = this.last;
    this.cameras = shotCameras(gltf);
    let start = this.cameras[0];
    if (meta.camera !== undefined) {
      start = this.cameras.find((c) => c.name === meta.camera);
      if (!start) throw new ShotError(`The embedded shot has no camera named "${meta.camera}".`);
    }
    const clip = (name) => gltf.animations.find((a) => a.name === name);
    if (!clip(HANDHELD)) throw new ShotError(`The embedded shot has no "${HANDHELD}" animation.`);
    if (!clip(KEYED)) throw new ShotError(`The embedded shot has no "${KEYED}" animation.`);
    this.handheld = new BoundClip(clip(HANDHELD), gltf.scene, this.fps);
    this.keyed = new BoundClip(clip(KEYED), gltf.scene, this.fps);
    this.labels = dressItems(gltf);
    this.world = buildWorld(gltf);
    this.views = [
      { name: 'keyed', clips: [this.handheld, this.keyed], canvas: $('view-keyed') },
      { name: 'handheld', clips: [this.handheld], canvas: $('view-handheld') },
    ];
    for (const view of this.views) {
      view.renderer = new THREE.WebGLRenderer({
        canvas: view.canvas,
        antialias: true,
        preserveDrawingBuffer: true,
      });
      view.renderer.setPixelRatio(window.devicePixelRatio || 1);
    }
    this.plot = new Plot($('plot-canvas'));
    this.frame = this.first;
    this.playing = false;
    this.setUpCameras(start);
    this.setUpControls();
    if (tuning) {
      this.bindTracks();
      this.panel = new SettingsPanel($('settings'), table, tuning, {
        onChange: (control, value) => this.change(() => tuning.set(control, value)),
        onPreset: (name) => this.change(() => tuning.choosePreset(name)),
        onSave: () => this.savePreset(),
        onCopy: () => this.copyCommand(),
        onError: (message) => this.note(message),
        commandText: () => this.commandText(),
      });
      this.evaluate();
      this.panel.refresh();
    } else {
      $('settings').replaceChildren(Object.assign(document.createElement('p'), {
        className: 'note',
        textContent: 'This shot carries no settings block, so the page shows the baked motion only. ' +
                     'A page made by `tavencam preview` tunes the shot here.',
      }));
      this.plot.setData(this.trackOffsets());
    }
    $('summary').textContent =
      `Frames ${this.first}\u2013${this.last} at ${this.fps} fps` +
      (meta.items.length ? ` \u00b7 ${meta.items.join(', ')}` : '');
  }

  // --- evaluation -------------------------------------------------------------------------

  // The hand-held tracks of every tuned item, which each evaluation fills.
  bindTracks() {
    const frames = this.last - this.first + 1;
    for (const item of this.tuning.items) {
      const node = this.gltf.parser.json.nodes[item.node];
      if (!node || node.name !== item.name) throw new ShotError(`The embedded settings block names node ${item.node} for "${item.name}", which is not that item.`);
      const object = this.labels.find((l) => this.gltf.parser.associations.get(l.node)?.nodes === item.node)?.node;
      const tracks = this.handheld.channels.filter((c) => c.node === object);
      item.translation = tracks.find((c) => c.property === 'position');
      item.rotation = tracks.find((c) => c.property === 'quaternion');
      for (const t of [item.translation, item.rotation]) {
        if (!t || t.times.length !== frames) throw new ShotError(`The embedded shot has no hand-held track of "${item.name}" with a key at every frame.`);
      }
      item.translation.values = new Float64Array(frames * 3);
      item.rotation.values = new Float64Array(frames * 4);
    }
  }

  // Runs the engine over the whole shot and puts the motion into the hand-held tracks and
  // the plot. Returns the time it took, in milliseconds.
  evaluate() {
    const started = performance.now();
    this.motion = this.tuning.evaluate();
    const elapsed = performance.now() - started;
    const frames = this.last - this.first + 1;
    const series = [];
    this.tuning.items.forEach((item, k) => {
      const out = this.motion[k];
      for (let i = 0; i < frames; ++i) gltfPose(out, i, item.translation.values, item.rotation.values);
      const pos = new Float64Array(frames * 3);
      const rot = new Float64Array(frames * 3);
      const keyed = item.keyedMotion;
      const from = this.tuning.run.playedFrom;
      for (let i = 0; i < frames; ++i) {
        for (let a = 0; a < 3; ++a) {
          pos[3 * i + a] = out[6 * i + a] - keyed[(from + i) * 9 + a];
          rot[3 * i + a] = (out[6 * i + 3 + a] - keyed[(from + i) * 9 + 3 + a]) * DEG;
        }
      }
      series.push({ name: item.name, first: this.first, pos, rot });
    });
    this.plot.setData(series);
    this.lastEvaluation = elapsed;
    return elapsed;
  }

  change(apply) {
    apply();
    this.evaluate();
    this.panel.refresh();
    this.note('');
    this.show(this.frame);
  }

  note(message) {
    const box = $('settings-note');
    box.textContent = message;
    box.hidden = !message;
  }

  commandText() {
    const input = typeof this.meta.input === 'string' && this.meta.input ? this.meta.input : 'SCENE';
    return this.tuning.command(input).map(shellWord).join(' ');
  }

  // Copies the command line: through the selection (which works from the file system
  // without a permission), else through the clipboard service; failing both, the line
  // stays selected under the buttons.
  copyCommand() {
    const range = document.createRange();
    range.selectNodeContents($('command'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    if (copied) {
      this.note('Copied the command.');
      return;
    }
    const text = this.commandText();
    const asked = navigator.clipboard ? navigator.clipboard.writeText(text) : Promise.reject();
    const late = new Promise((resolve, reject) => setTimeout(reject, 1000));
    Promise.race([asked, late]).then(() => this.note('Copied the command.'),
                                     () => this.note('Select the command below and copy it.'));
  }

  presetText() {
    return presetFileText(this.table, this.tuning.settingsOf(this.tuning.items[0]));
  }

  savePreset() {
    const blob = new Blob([this.presetText()], { type: 'text/plain' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'TavencamPreview.txt';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    this.note('Saved the preset file: `tavencam bake --preset-file FILE` bakes this motion.');
  }

  // Offsets of the modified items from their keyed tracks, for a shot without a settings
  // block: the translation's difference and the rotation's turn (as heading, pitch, bank
  // about the glTF axes), in the glTF frame.
  trackOffsets() {
    const series = [];
    const frames = this.last - this.first + 1;
    const targets = [...this.keyed.targets];
    const a = new THREE.Quaternion();
    const b = new THREE.Quaternion();
    const e = new THREE.Euler();
    for (const node of targets) {
      const hand = this.handheld.channels.filter((c) => c.node === node);
      const key = this.keyed.channels.filter((c) => c.node === node);
      const pos = new Float64Array(frames * 3);
      const rot = new Float64Array(frames * 3);
      for (let i = 0; i < frames; ++i) {
        const at = (list, property, size) => {
          const c = list.find((k) => k.property === property);
          if (!c) return null;
          const k = Math.min(c.times.length - 1, i);
          return Array.from(c.values.slice(k * size, k * size + size));
        };
        const ht = at(hand, 'position', 3);
        const kt = at(key, 'position', 3);
        if (ht && kt) for (let j = 0; j < 3; ++j) pos[3 * i + j] = ht[j] - kt[j];
        const hq = at(hand, 'quaternion', 4);
        const kq = at(key, 'quaternion', 4);
        if (hq && kq) {
          a.fromArray(kq).invert();
          b.fromArray(hq);
          e.setFromQuaternion(a.multiply(b), 'YXZ');
          rot[3 * i] = e.y * DEG;
          rot[3 * i + 1] = e.x * DEG;
          rot[3 * i + 2] = e.z * DEG;
        }
      }
      series.push({ name: node.name || 'item', first: this.first, pos, rot });
    }
    return series;
  }

  // The page's motion of every tuned item, frame by frame (for tests): position and
  // heading, pitch, bank in radians, as the module writes them.
  motionRows() {
    if (!this.tuning) return null;
    const out = {};
    this.tuning.items.forEach((item, k) => {
      const m = this.motion[k];
      const rows = [];
      for (let i = 0; i < m.length / 6; ++i) rows.push([this.first + i, ...m.subarray(6 * i, 6 * i + 6)]);
      out[item.name] = rows;
    });
    return out;
  }

  // --- cameras ----------------------------------------------------------------------------

  setUpCameras(start) {
    const select = $('camera');
    select.replaceChildren(...this.cameras.map((c, i) => Object.assign(document.createElement('option'), {
      value: String(i),
      textContent: c.name,
    })));
    select.addEventListener('change', () => this.useCamera(this.cameras[Number(select.value)]));
    this.useCamera(start);
  }

  // Looks through a camera with its own lens: its vertical field of view, near and far
  // planes, and its aspect ratio (the views take its shape) when the shot gives one.
  useCamera(entry) {
    this.view = entry;
    this.camera = entry.camera;
    $('camera').value = String(this.cameras.indexOf(entry));
    for (const l of this.labels) {
      const own = l.node === this.camera;
      l.mesh.visible = !own;
      l.label.visible = !own;
    }
    const aspect = entry.aspect ?? 16 / 9;
    for (const view of this.views) view.canvas.style.aspectRatio = String(aspect);
    this.makeKeyedPath();
    $('lens').textContent = `${this.camera.fov.toFixed(1)}\u00b0 vertical` +
      (entry.aspect ? ` \u00b7 ${entry.aspect.toFixed(3)}:1` : '');
    if (this.frame !== undefined && this.views[0].renderer) this.show(this.frame);
  }

  // The keyed path of the camera looked through, drawn in the hand-held view on the
  // ground under it: its keyed world position over the shot (at most MAX_PATH_POINTS
  // frames of it, evenly spread), dropped to the ground, where it reads from the camera.
  makeKeyedPath() {
    if (this.path) {
      this.world.remove(this.path);
      this.path.geometry.dispose();
      this.path = null;
    }
    if (!this.keyed.targets.size) return;
    const frames = this.last - this.first + 1;
    const step = Math.max(1, Math.ceil(frames / MAX_PATH_POINTS));
    const points = [];
    const at = new THREE.Vector3();
    for (let f = this.first; f <= this.last; f += step) {
      this.handheld.pose(f);
      this.keyed.pose(f);
      this.camera.updateWorldMatrix(true, false);
      this.camera.getWorldPosition(at);
      points.push(at.x, PATH_HEIGHT, at.z);
    }
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(points, 3));
    this.path = new THREE.Line(geometry, new THREE.LineBasicMaterial({ color: 0xf0b43c, toneMapped: false }));
    this.path.frustumCulled = false;
    this.world.add(this.path);
  }

  // --- showing a frame --------------------------------------------------------------------

  // Shows a frame in both views, the timeline and the plot cursor. Returns the cameras'
  // world position and forward vector of each view.
  show(frame) {
    this.frame = Math.min(this.last, Math.max(this.first, frame));
    if (this.frame < this.from || this.frame > this.to) {
      const span = this.to - this.from;
      this.setWindow(this.frame - span / 2, this.frame + span / 2);
    }
    const lens = { fov: this.camera.fov, near: this.camera.near, far: this.camera.far, aspect: this.view.aspect };
    const probe = { frame: this.frame, time: this.frame / this.fps, camera: this.view.name, lens };
    const position = new THREE.Vector3();
    const forward = new THREE.Vector3();
    for (const view of this.views) {
      for (const clip of view.clips) clip.pose(this.frame);
      this.world.updateMatrixWorld(true);
      placeLabels(this.labels);
      this.camera.getWorldPosition(position);
      this.camera.getWorldDirection(forward);
      probe[view.name] = { position: position.toArray(), forward: forward.toArray() };
      if (this.path) this.path.visible = view.name === 'handheld' && $('keyed-path').checked;
      this.render(view);
    }
    this.updateTimeline();
    return probe;
  }

  render(view) {
    const { canvas, renderer } = view;
    const width = canvas.clientWidth || canvas.width;
    const height = canvas.clientHeight || canvas.height;
    // Resizing clears the drawing buffer, so only when the canvas's size changed.
    if (canvas.width !== Math.floor(width * renderer.getPixelRatio()) ||
        canvas.height !== Math.floor(height * renderer.getPixelRatio())) {
      renderer.setSize(width, height, false);
    }
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    renderer.render(this.world, this.camera);
  }

  updateTimeline() {
    $('frame-counter').textContent = `Frame ${this.frame} / ${this.last}`;
    $('time').textContent = `${(this.frame / this.fps).toFixed(3)} s`;
    $('scrub').value = String(this.frame);
    this.plot.draw(this.frame);
  }

  // --- zoom and pan: the frames the timeline and the plot span ----------------------------

  setWindow(from, to) {
    const whole = this.last - this.first;
    let span = Math.min(whole, Math.max(Math.min(MIN_WINDOW, whole), Math.round(to - from)));
    let a = Math.round(from);
    a = Math.max(this.first, Math.min(this.last - span, a));
    this.from = a;
    this.to = a + span;
    const scrub = $('scrub');
    scrub.min = String(this.from);
    scrub.max = String(this.to);
    this.plot.setWindow(this.from, this.to);
    $('zoom-out').disabled = $('fit').disabled = span >= whole;
    $('zoom-in').disabled = span <= Math.min(MIN_WINDOW, whole);
  }

  zoom(factor, around = this.frame) {
    const span = (this.to - this.from) * factor;
    const share = this.to > this.from ? (around - this.from) / (this.to - this.from) : 0.5;
    this.setWindow(around - share * span, around - share * span + span);
    this.show(this.frame);
  }

  pan(frames) {
    this.setWindow(this.from + frames, this.to + frames);
    this.show(Math.min(this.to, Math.max(this.from, this.frame)));
  }

  setUpControls() {
    const scrub = $('scrub');
    this.setWindow(this.first, this.last);
    scrub.addEventListener('input', () => {
      this.pause();
      this.show(Number(scrub.value));
    });
    $('play').addEventListener('click', () => this.toggle());
    $('keyed-path').addEventListener('change', () => this.show(this.frame));
    $('step-back').addEventListener('click', () => this.step(-1));
    $('step-forward').addEventListener('click', () => this.step(1));
    $('zoom-in').addEventListener('click', () => this.zoom(0.5));
    $('zoom-out').addEventListener('click', () => this.zoom(2));
    $('fit').addEventListener('click', () => {
      this.setWindow(this.first, this.last);
      this.show(this.frame);
    });
    const canvas = $('plot-canvas');
    // The wheel zooms about the frame under the pointer; with Shift, or sideways, it pans.
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const x = event.clientX - canvas.getBoundingClientRect().left;
      if (event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
        const d = event.shiftKey ? event.deltaY : event.deltaX;
        this.pan(Math.sign(d) * Math.max(1, Math.round((this.to - this.from) / 10)));
      } else {
        this.zoom(event.deltaY > 0 ? 1.25 : 0.8, this.plot.frameAt(x));
      }
    }, { passive: false });
    // A click on the plot shows its frame; dragging pans the window.
    let drag = null;
    canvas.addEventListener('pointerdown', (event) => {
      drag = { x: event.clientX, from: this.from, moved: false };
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener('pointermove', (event) => {
      if (!drag) return;
      const dx = event.clientX - drag.x;
      if (Math.abs(dx) > 3) drag.moved = true;
      if (!drag.moved) return;
      const perPixel = (this.to - this.from) / Math.max(1, canvas.clientWidth);
      this.setWindow(drag.from - dx * perPixel, drag.from - dx * perPixel + (this.to - this.from));
      this.show(Math.min(this.to, Math.max(this.from, this.frame)));
    });
    canvas.addEventListener('pointerup', (event) => {
      if (drag && !drag.moved) {
        this.pause();
        this.show(this.plot.frameAt(event.clientX - canvas.getBoundingClientRect().left));
      }
      drag = null;
    });
    window.addEventListener('keydown', (event) => {
      const t = event.target;
      const typing = t instanceof HTMLElement && (t.tagName === 'SELECT' || (t.tagName === 'INPUT' && t.id !== 'scrub'));
      if (typing) return;
      if (event.key === ' ' || event.code === 'Space') this.toggle();
      else if (event.key === 'ArrowLeft' || event.key === 'ArrowDown') this.step(-1);
      else if (event.key === 'ArrowRight' || event.key === 'ArrowUp') this.step(1);
      else return;
      event.preventDefault();
    }, { capture: true });
    window.addEventListener('resize', () => this.show(this.frame));
  }

  step(delta) {
    this.pause();
    this.show(this.frame + delta);
  }

  toggle() {
    if (this.playing) this.pause();
    else this.play();
  }

  // Plays in real time at the scene's frame rate, from the shown frame, looping at the
  // end. Each shown frame is the baked frame of the elapsed time; when drawing is slower
  // than the frame rate, frames are skipped rather than the clock slowed.
  play() {
    if (this.frame >= this.last) this.show(this.first);
    this.playing = true;
    $('play').textContent = 'Pause';
    const startFrame = this.frame;
    let start = null;
    const tick = (now) => {
      if (!this.playing) return;
      if (start === null) start = now;
      let frame = startFrame + Math.floor(((now - start) * this.fps) / 1000);
      if (frame > this.last) {
        const span = this.last - this.first + 1;
        frame = this.first + ((frame - this.first) % span);
      }
      if (frame !== this.frame) this.show(frame);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  pause() {
    this.playing = false;
    $('play').textContent = 'Play';
  }
}

// The page's address: `#frame=N&preset=NAME&set=CONTROL=VALUE&...`, each part URL-encoded.
function readHash() {
  const hash = window.location.hash.replace(/^#/, '');
  const request = { frame: null, preset: null, sets: [], problems: [] };
  if (!hash) return request;
  for (const part of hash.split('&')) {
    const eq = part.indexOf('=');
    const key = eq >= 0 ? part.slice(0, eq) : part;
    let value;
    try {
      value = decodeURIComponent((eq >= 0 ? part.slice(eq + 1) : '').replace(/\+/g, ' '));
    } catch (e) {
      request.problems.push(`"${part}" is not URL-encoded text`);
      continue;
    }
    if (key === 'frame' && /^-?\d+$/.test(value)) request.frame = Number(value);
    else if (key === 'preset') request.preset = value;
    else if (key === 'set') request.sets.push(value);
    else request.problems.push(`the address part "${part}" is not frame=N, preset=NAME or set=CONTROL=VALUE`);
  }
  return request;
}

// Applies the address's settings (from the shot's own, when it names any), as the
// controls would apply them. Returns the problems found.
function applyHashSettings(preview, request) {
  const problems = [...request.problems];
  const { tuning, table } = preview;
  if (!tuning) {
    if (request.preset !== null || request.sets.length) problems.push('this shot carries no settings block to set');
    return problems;
  }
  if (request.preset === null && request.sets.length === 0) return problems;
  tuning.choosePreset(null);
  if (request.preset !== null) {
    if (table.presets.names.includes(request.preset)) tuning.choosePreset(request.preset);
    else problems.push(`preset=${request.preset}: no built-in preset of that name`);
  }
  for (const assignment of request.sets) {
    const eq = assignment.lastIndexOf('=');
    if (eq <= 0) {
      problems.push(`set=${assignment}: takes CONTROL=VALUE`);
      continue;
    }
    const found = table.find(assignment.slice(0, eq));
    if (found.error) {
      problems.push(`set=${assignment}: ${found.error}`);
      continue;
    }
    if (tuning.isKeyed(found.control.row)) {
      problems.push(`set=${assignment}: "${found.control.label}" is keyed in the scene; the page keeps its keys`);
      continue;
    }
    const parsed = table.parse(found.control, assignment.slice(eq + 1));
    if (parsed.error) problems.push(`set=${assignment}: ${parsed.error}`);
    else tuning.set(found.control, parsed.value);
  }
  preview.evaluate();
  preview.panel.refresh();
  return problems;
}

function showRequested(preview) {
  const request = readHash();
  const problems = applyHashSettings(preview, request);
  preview.note(problems.join('\n'));
  const probe = preview.show(request.frame ?? preview.frame);
  if (request.frame !== null) {
    const out = $('probe');
    out.textContent = JSON.stringify(probe);
    out.dataset.frame = String(probe.frame);
    out.dataset.hash = window.location.hash;
  }
  document.body.dataset.state = 'ready';
}

async function main() {
  try {
    const meta = readMeta($('tavencam-meta').textContent);
    const text = $('tavencam-shot').textContent;
    checkShotText(text);
    const table = readSettingsTable($('tavencam-settings').textContent);
    const gltf = await loadShot(text);
    await preferDoublePrecision(gltf);
    let tuning = null;
    if (meta.engine !== null) {
      const engine = await loadEngine($('tavencam-engine').textContent.trim());
      tuning = new Tuning(table, engine, meta.engine, meta.fps, meta.first_frame, meta.last_frame);
    }
    const preview = new Preview(gltf, meta, table, tuning);
    window.tavencamPreview = {
      motion: () => preview.motionRows(),
      presetText: () => (tuning ? preview.presetText() : null),
      command: () => (tuning ? preview.commandText() : null),
      // Re-evaluates the shot `times` times; returns each evaluation's milliseconds.
      timeEvaluations: (times) => Array.from({ length: times }, () => preview.evaluate()),
    };
    showRequested(preview);
    window.addEventListener('hashchange', () => showRequested(preview));
  } catch (e) {
    fail(e instanceof ShotError ? e.message : `The preview could not start: ${e && e.message ? e.message : e}`);
  }
}

main();
