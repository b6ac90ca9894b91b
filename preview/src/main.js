// The preview page: the baked shot seen through its camera, the keyed move on the left
// and the hand-held move on the right, with a timeline and the bake's offset plot.
//
// `tavencam preview` fills two JSON blocks into the built page: the shot (glTF 2.0 with
// its buffer as a data URI, read here by three.js's own glTF loader, its keys then taken
// to double precision from the shot's float64 copies, see shot.js) and a small
// metadata record (fps, frame range, item names, the plot image and where its frames
// lie). Test hook: `preview.html#frame=N` shows frame N and writes each view's camera
// world position and forward vector (glTF axes: right-handed, Y up) as JSON into
// <pre id="probe">; <body data-state> is "ready" once a frame is shown, "error" when
// the shot could not be read.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { BoundClip, HANDHELD, KEYED, ShotError, checkShotText, preferDoublePrecision, readMeta } from './shot.js';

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

// Adds a solid under every item node but the viewing camera, and returns the labels
// with the nodes they follow.
function dressItems(gltf, viewCamera) {
  const labels = [];
  const json = gltf.parser.json;
  let index = 0;
  gltf.scene.traverse((object) => {
    const association = gltf.parser.associations.get(object);
    if (!association || association.nodes === undefined || object === viewCamera) return;
    const name = json.nodes[association.nodes].name ?? `node ${association.nodes}`;
    const color = new THREE.Color().setHSL((index++ * 0.137) % 1, 0.55, 0.55);
    const geometry = object.isCamera
      ? new THREE.ConeGeometry(ITEM_SIZE * 0.5, ITEM_SIZE, 4).rotateX(Math.PI / 2)
      : new THREE.BoxGeometry(ITEM_SIZE, ITEM_SIZE, ITEM_SIZE);
    object.add(new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({ color })));
    const label = nameLabel(name);
    gltf.scene.add(label);
    labels.push({ label, node: object });
  });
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

function findViewCamera(gltf, meta) {
  const cameras = [];
  gltf.scene.traverse((o) => {
    if (o.isCamera) cameras.push(o);
  });
  if (cameras.length === 0) throw new ShotError('The embedded shot has no camera to look through.');
  if (meta.camera === undefined) return cameras[0];
  const json = gltf.parser.json;
  const named = cameras.find((c) => {
    const a = gltf.parser.associations.get(c);
    return a && a.nodes !== undefined && json.nodes[a.nodes].name === meta.camera;
  });
  if (!named) throw new ShotError(`The embedded shot has no camera named "${meta.camera}".`);
  return named;
}

// ---------------------------------------------------------------------------------------
// The page.

class Preview {
  constructor(gltf, meta) {
    this.meta = meta;
    this.fps = meta.fps;
    this.first = meta.first_frame;
    this.last = meta.last_frame;
    this.camera = findViewCamera(gltf, meta);
    const clip = (name) => gltf.animations.find((a) => a.name === name);
    if (!clip(HANDHELD)) throw new ShotError(`The embedded shot has no "${HANDHELD}" animation.`);
    if (!clip(KEYED)) throw new ShotError(`The embedded shot has no "${KEYED}" animation.`);
    this.handheld = new BoundClip(clip(HANDHELD), gltf.scene, this.fps);
    this.keyed = new BoundClip(clip(KEYED), gltf.scene, this.fps);
    this.labels = dressItems(gltf, this.camera);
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
    this.frame = this.first;
    this.playing = false;
    this.setUpControls();
    this.setUpPlot();
    $('summary').textContent =
      `Frames ${this.first}\u2013${this.last} at ${this.fps} fps` +
      (meta.items.length ? ` \u00b7 ${meta.items.join(', ')}` : '');
  }

  // Shows a frame in both views, the timeline and the plot cursor. Returns the cameras'
  // world position and forward vector of each view.
  show(frame) {
    this.frame = Math.min(this.last, Math.max(this.first, frame));
    const probe = { frame: this.frame, time: this.frame / this.fps };
    const position = new THREE.Vector3();
    const forward = new THREE.Vector3();
    for (const view of this.views) {
      for (const clip of view.clips) clip.pose(this.frame);
      this.world.updateMatrixWorld(true);
      placeLabels(this.labels);
      this.camera.getWorldPosition(position);
      this.camera.getWorldDirection(forward);
      probe[view.name] = { position: position.toArray(), forward: forward.toArray() };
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
    const plot = this.meta.plot;
    if (plot) {
      const span = this.last - this.first;
      const x = span === 0
        ? plot.first_frame_x
        : plot.first_frame_x + ((this.frame - this.first) * (plot.last_frame_x - plot.first_frame_x)) / span;
      $('plot-cursor').style.left = `${(100 * x) / plot.width}%`;
    }
  }

  setUpPlot() {
    const plot = this.meta.plot;
    if (!plot) {
      $('plot-box').hidden = true;
      $('plot-missing').hidden = false;
      return;
    }
    const image = $('plot-image');
    image.width = plot.width;
    image.height = plot.height;
    image.src = plot.image;
  }

  setUpControls() {
    const scrub = $('scrub');
    scrub.min = String(this.first);
    scrub.max = String(this.last);
    scrub.addEventListener('input', () => {
      this.pause();
      this.show(Number(scrub.value));
    });
    $('play').addEventListener('click', () => this.toggle());
    $('step-back').addEventListener('click', () => this.step(-1));
    $('step-forward').addEventListener('click', () => this.step(1));
    window.addEventListener('keydown', (event) => {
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

function frameFromHash() {
  const match = /^#frame=(-?\d+)$/.exec(window.location.hash);
  return match ? Number(match[1]) : null;
}

function showRequested(preview) {
  const asked = frameFromHash();
  const probe = preview.show(asked ?? preview.frame);
  if (asked !== null) {
    const out = $('probe');
    out.textContent = JSON.stringify(probe);
    out.dataset.frame = String(probe.frame);
  }
  document.body.dataset.state = 'ready';
}

async function main() {
  try {
    const meta = readMeta($('tavencam-meta').textContent);
    const text = $('tavencam-shot').textContent;
    checkShotText(text);
    const gltf = await loadShot(text);
    await preferDoublePrecision(gltf);
    const preview = new Preview(gltf, meta);
    showRequested(preview);
    window.addEventListener('hashchange', () => showRequested(preview));
  } catch (e) {
    fail(e instanceof ShotError ? e.message : `The preview could not start: ${e && e.message ? e.message : e}`);
  }
}

main();
