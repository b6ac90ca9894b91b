// Reading the embedded shot: the metadata record `tavencam preview` writes beside the
// glTF, and the shot's animations turned into poses at exact baked frames.
//
// The shot carries two animations: "Hand-held" (the modified items' final motion, the
// other items' keyed motion) and "Keyed" (the modified items' keyed motion only). The
// keyed view applies "Hand-held" and then "Keyed" on top, so items without the modifier
// move the same in both views.
//
// Frame F of the scene is the shot time F / fps seconds. The baked tracks hold one key
// per frame; a pose copies the key at that time as it is, so a shown frame is always a
// baked frame and never a blend of two.
import { PropertyBinding } from 'three';

export const HANDHELD = 'Hand-held';
export const KEYED = 'Keyed';

// A problem with the embedded data; its message is shown in place of the views.
export class ShotError extends Error {}

function isNumber(v) {
  return typeof v === 'number' && Number.isFinite(v);
}

// Checks the metadata record and returns it with defaults filled in.
export function readMeta(text) {
  if (text.trim().startsWith('@@')) {
    throw new ShotError('This page is the empty preview template: run `tavencam preview` to fill in a shot.');
  }
  let meta;
  try {
    meta = JSON.parse(text);
  } catch (e) {
    throw new ShotError(`The embedded shot description is not valid JSON (${e.message}).`);
  }
  if (meta === null || typeof meta !== 'object' || Array.isArray(meta)) {
    throw new ShotError('The embedded shot description is not a JSON object.');
  }
  if (!isNumber(meta.fps) || meta.fps <= 0) {
    throw new ShotError('The embedded shot description has no valid "fps" (a positive number).');
  }
  if (!Number.isInteger(meta.first_frame) || !Number.isInteger(meta.last_frame) ||
      meta.first_frame > meta.last_frame) {
    throw new ShotError('The embedded shot description has no valid frame range ' +
                        '("first_frame" and "last_frame", whole numbers, first not after last).');
  }
  if (meta.camera !== undefined && typeof meta.camera !== 'string') {
    throw new ShotError('The embedded shot description names its camera with something other than a string.');
  }
  const plot = meta.plot ?? null;
  if (plot !== null) {
    const ok = typeof plot === 'object' && typeof plot.image === 'string' &&
               plot.image.startsWith('data:image/') && isNumber(plot.width) && plot.width > 0 &&
               isNumber(plot.height) && plot.height > 0 && isNumber(plot.first_frame_x) &&
               isNumber(plot.last_frame_x);
    if (!ok) {
      throw new ShotError('The embedded offset plot is incomplete (it needs "image", "width", "height", ' +
                          '"first_frame_x" and "last_frame_x").');
    }
  }
  const engine = meta.engine ?? null;
  if (engine !== null && (typeof engine !== 'object' || Array.isArray(engine))) {
    throw new ShotError('The embedded settings block is not a JSON object.');
  }
  return { ...meta, plot, engine, items: Array.isArray(meta.items) ? meta.items : [] };
}

// Checks that the shot text is a glTF 2.0 document before the loader sees it, so that a
// damaged page says what is wrong instead of failing somewhere inside the loader.
export function checkShotText(text) {
  if (text.trim().startsWith('@@')) {
    throw new ShotError('This page is the empty preview template: run `tavencam preview` to fill in a shot.');
  }
  let json;
  try {
    json = JSON.parse(text);
  } catch (e) {
    throw new ShotError(`The embedded shot is not valid glTF: its JSON does not parse (${e.message}).`);
  }
  if (json === null || typeof json !== 'object' || typeof json.asset !== 'object' ||
      json.asset === null || String(json.asset.version) !== '2.0') {
    throw new ShotError('The embedded shot is not valid glTF: it has no "asset" with version "2.0".');
  }
  if (!Array.isArray(json.nodes) || json.nodes.length === 0) {
    throw new ShotError('The embedded shot has no nodes.');
  }
  if (!Array.isArray(json.animations) || json.animations.length === 0) {
    throw new ShotError('The embedded shot has no animation.');
  }
  return json;
}

// The values of a double-precision copy when it matches the single-precision keys it
// stands beside (each within the rounding to single precision), else null.
function matchingCopy(copy, keys) {
  if (!copy || copy.length !== keys.length) return null;
  for (let i = 0; i < keys.length; ++i) {
    if (!(Math.abs(copy[i] - keys[i]) <= 1e-6 * Math.max(1, Math.abs(copy[i])))) return null;
  }
  return copy;
}

// Our shots also keep every key in double precision, in buffer views that each
// sampler's extras name ({"float64": {"input": view, "output": view}}); other readers
// ignore them. Where the copy matches the loader's single-precision track, the track takes
// its values, so a shown frame is the bake's pose to double precision and not only to the
// 7 digits of glTF's floats. The loader makes one track per channel that targets a node,
// in channel order; an animation whose tracks do not line up so keeps the loader's values.
export async function preferDoublePrecision(gltf) {
  const { parser } = gltf;
  const { json } = parser;
  const doubles = async (index) => {
    const view = json.bufferViews?.[index];
    if (!view || view.byteLength % 8 !== 0) return null;
    return new Float64Array(await parser.getDependency('bufferView', index));
  };
  for (const [a, clip] of gltf.animations.entries()) {
    const def = json.animations?.[a];
    if (!def || !Array.isArray(def.channels)) continue;
    const channels = def.channels.filter((c) => c?.target?.node !== undefined);
    if (channels.length !== clip.tracks.length) continue;
    for (const [i, channel] of channels.entries()) {
      const copy = def.samplers?.[channel.sampler]?.extras?.float64;
      if (!copy || !Number.isInteger(copy.input) || !Number.isInteger(copy.output)) continue;
      const track = clip.tracks[i];
      const times = matchingCopy(await doubles(copy.input), track.times);
      const values = times && matchingCopy(await doubles(copy.output), track.values);
      if (times && values) {
        track.times = times;
        track.values = values;
      }
    }
  }
}

// Index of the key nearest to time t in ascending key times.
function nearestKey(times, t) {
  let lo = 0;
  let hi = times.length - 1;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (times[mid] <= t) lo = mid;
    else hi = mid;
  }
  return Math.abs(times[hi] - t) < Math.abs(times[lo] - t) ? hi : lo;
}

const POSED_PROPERTIES = new Set(['position', 'quaternion', 'scale']);

// An animation clip bound to the nodes of one scene, posed at exact frames.
export class BoundClip {
  constructor(clip, root, fps) {
    this.name = clip.name;
    this.fps = fps;
    this.channels = [];
    this.targets = new Set();
    for (const track of clip.tracks) {
      const parsed = PropertyBinding.parseTrackName(track.name);
      if (!POSED_PROPERTIES.has(parsed.propertyName)) continue;
      const node = PropertyBinding.findNode(root, parsed.nodeName);
      if (!node) {
        throw new ShotError(`The animation "${clip.name}" moves a node "${parsed.nodeName}" that is not in the scene.`);
      }
      if (track.times.length === 0) {
        throw new ShotError(`The animation "${clip.name}" has a track with no keys.`);
      }
      this.channels.push({
        node,
        property: parsed.propertyName,
        times: track.times,
        values: track.values,
        stride: track.getValueSize(),
        interpolant: track.createInterpolant(),
      });
      this.targets.add(node);
    }
  }

  // Poses the clip's nodes at the scene frame. Where a track has a key at the frame's
  // time (within a quarter frame, for the precision of stored times) that key's values
  // are copied unchanged; a sparse track (an item keyed only here and there) is
  // evaluated as its own interpolation says.
  pose(frame) {
    const t = frame / this.fps;
    const tolerance = 0.25 / this.fps;
    for (const c of this.channels) {
      const k = nearestKey(c.times, t);
      const target = c.node[c.property];
      if (Math.abs(c.times[k] - t) <= tolerance || t <= c.times[0] ||
          t >= c.times[c.times.length - 1]) {
        target.fromArray(c.values, k * c.stride);
      } else {
        target.fromArray(c.interpolant.evaluate(t));
      }
    }
  }
}
