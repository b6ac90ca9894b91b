// A small hand-made shot for the browser test: a camera on a turned and shifted parent
// ("Dolly"), a crate that moves on two sparse keys, a signpost that stands still, and a
// second camera ("Overview") that stands still with a lens of its own. The
// camera's "Hand-held" keys wobble from frame to frame, so a page that showed a blend of
// two frames, or the neighbouring frame, would report another pose than the one keyed.
// Stored values are 32-bit floats, as in any glTF; the expected poses are worked out
// here from the same rounded values, with quaternion arithmetic of our own.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const FPS = 24;
export const FIRST = 0;
export const LAST = 24;

const DOLLY_T = [2, 0, -3];
const DOLLY_Q = axisAngle([0, 1, 0], (40 * Math.PI) / 180);

function axisAngle(axis, angle) {
  const s = Math.sin(angle / 2);
  return [axis[0] * s, axis[1] * s, axis[2] * s, Math.cos(angle / 2)];
}

function multiply(a, b) {
  const [ax, ay, az, aw] = a;
  const [bx, by, bz, bw] = b;
  return [
    aw * bx + ax * bw + ay * bz - az * by,
    aw * by - ax * bz + ay * bw + az * bx,
    aw * bz + ax * by - ay * bx + az * bw,
    aw * bw - ax * bx - ay * by - az * bz,
  ];
}

function rotate(q, v) {
  const p = multiply(multiply(q, [v[0], v[1], v[2], 0]), [-q[0], -q[1], -q[2], q[3]]);
  return [p[0], p[1], p[2]];
}

// Heading about +Y, then pitch about +X, as a quaternion.
function yawPitch(yawDeg, pitchDeg) {
  return multiply(axisAngle([0, 1, 0], (yawDeg * Math.PI) / 180), axisAngle([1, 0, 0], (pitchDeg * Math.PI) / 180));
}

const f32 = (values) => values.map(Math.fround);

function handheldCamera(frame) {
  return {
    t: f32([0.3 * Math.sin(frame * 0.7), 1.6 + 0.05 * Math.cos(frame * 1.3), -0.2 * frame]),
    q: f32(yawPitch(10 * Math.sin(frame * 0.5), 5 * Math.cos(frame * 0.9))),
  };
}

function keyedCamera(frame) {
  return { t: f32([0, 1.6, -0.2 * frame]), q: f32(yawPitch(2 * frame, 0)) };
}

function worldPose(local) {
  const position = rotate(DOLLY_Q, local.t).map((v, i) => v + DOLLY_T[i]);
  const forward = rotate(multiply(DOLLY_Q, local.q), [0, 0, -1]);
  return { position, forward };
}

const OVERVIEW_T = [0, 6, 10];
const OVERVIEW_Q = axisAngle([1, 0, 0], (-20 * Math.PI) / 180);
const OVERVIEW_YFOV = 0.5;
// The standing camera: its world position and forward vector, and its lens.
export const OVERVIEW = {
  position: OVERVIEW_T,
  forward: rotate(OVERVIEW_Q, [0, 0, -1]),
  aspect: 2,
  fovDegrees: (OVERVIEW_YFOV * 180) / Math.PI,
};

// The camera's world position and forward vector in each view at a frame.
export function expectedPoses(frame) {
  return { handheld: worldPose(handheldCamera(frame)), keyed: worldPose(keyedCamera(frame)) };
}

// Writes shot.gltf, shot.bin and meta.json (for the page filler, which adds an offset plot
// without samples) into dir.
export function writeFixture(dir) {
  const chunks = [];
  let length = 0;
  const bufferViews = [];
  const accessors = [];
  function accessor(values, type, withBounds) {
    const data = Float32Array.from(values);
    bufferViews.push({ buffer: 0, byteOffset: length, byteLength: data.byteLength });
    chunks.push(Buffer.from(data.buffer));
    length += data.byteLength;
    const a = { bufferView: bufferViews.length - 1, componentType: 5126, count: values.length / { SCALAR: 1, VEC3: 3, VEC4: 4 }[type], type };
    if (withBounds) {
      a.min = [Math.min(...data)];
      a.max = [Math.max(...data)];
    }
    accessors.push(a);
    return accessors.length - 1;
  }
  const frames = [];
  for (let f = FIRST; f <= LAST; ++f) frames.push(f);
  const times = accessor(frames.map((f) => f / FPS), 'SCALAR', true);
  const sparseTimes = accessor([0, LAST / FPS], 'SCALAR', true);
  const hh = frames.map(handheldCamera);
  const kd = frames.map(keyedCamera);
  const hhT = accessor(hh.flatMap((p) => p.t), 'VEC3');
  const hhR = accessor(hh.flatMap((p) => p.q), 'VEC4');
  const kdT = accessor(kd.flatMap((p) => p.t), 'VEC3');
  const kdR = accessor(kd.flatMap((p) => p.q), 'VEC4');
  const crateT = accessor([1, 0.25, -6, -1, 0.25, -7], 'VEC3');

  const sampler = (input, output) => ({ input, output, interpolation: 'LINEAR' });
  const gltf = {
    asset: { version: '2.0', generator: 'tavencam browser test fixture' },
    scene: 0,
    scenes: [{ nodes: [0, 2, 3, 4] }],
    nodes: [
      { name: 'Dolly', translation: DOLLY_T, rotation: DOLLY_Q, children: [1] },
      { name: 'Camera', camera: 0 },
      { name: 'Crate', translation: [1, 0.25, -6] },
      { name: 'Signpost', translation: [-2, 0, -8] },
      { name: 'Overview', camera: 1, translation: OVERVIEW_T, rotation: OVERVIEW_Q },
    ],
    cameras: [
      { type: 'perspective', perspective: { yfov: 0.8, znear: 0.05, zfar: 500 } },
      { type: 'perspective', perspective: { yfov: OVERVIEW_YFOV, aspectRatio: 2, znear: 0.1, zfar: 300 } },
    ],
    animations: [
      {
        name: 'Hand-held',
        samplers: [sampler(times, hhT), sampler(times, hhR), sampler(sparseTimes, crateT)],
        channels: [
          { sampler: 0, target: { node: 1, path: 'translation' } },
          { sampler: 1, target: { node: 1, path: 'rotation' } },
          { sampler: 2, target: { node: 2, path: 'translation' } },
        ],
      },
      {
        name: 'Keyed',
        samplers: [sampler(times, kdT), sampler(times, kdR)],
        channels: [
          { sampler: 0, target: { node: 1, path: 'translation' } },
          { sampler: 1, target: { node: 1, path: 'rotation' } },
        ],
      },
    ],
    buffers: [{ uri: 'shot.bin', byteLength: length }],
    bufferViews,
    accessors,
  };
  writeFileSync(join(dir, 'shot.gltf'), JSON.stringify(gltf, null, 1));
  writeFileSync(join(dir, 'shot.bin'), Buffer.concat(chunks));
  const meta = { fps: FPS, first_frame: FIRST, last_frame: LAST, items: ['Camera'], camera: 'Camera', plot: true };
  writeFileSync(join(dir, 'meta.json'), JSON.stringify(meta));
  return { gltf: join(dir, 'shot.gltf'), meta: join(dir, 'meta.json') };
}
