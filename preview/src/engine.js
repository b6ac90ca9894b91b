// The module's engine in the page: engine/ compiled to WebAssembly with a thin C interface
// (preview/wasm/preview_engine.cpp), embedded in the page as base64 by the build. An
// EngineItem holds one modified item's inputs from the shot (its keyed motion, its
// look-at inputs and its animatable settings at every frame) in the module's memory and
// evaluates the whole shot for a set of settings, as the module does for played frames.
import { ShotError } from './shot.js';

const KEYED = 9; // doubles per frame: position, rotation H P B, world position
const AIM = 13; // target, has_parent, parent right, up, forward
const FINAL = 6; // position, rotation H P B

function base64Bytes(text) {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Little-endian doubles from base64, checked for their count.
export function base64Doubles(text, count, what) {
  let bytes;
  try {
    bytes = base64Bytes(String(text));
  } catch (e) {
    throw new ShotError(`The embedded settings block's ${what} is not base64.`);
  }
  if (bytes.length !== count * 8) {
    throw new ShotError(`The embedded settings block's ${what} holds ${bytes.length} bytes, not ${count} numbers of 8 bytes.`);
  }
  return new Float64Array(bytes.buffer, 0, count);
}

export async function loadEngine(base64) {
  if (!base64 || base64.startsWith('@@')) throw new ShotError('The page carries no engine: it was not built by preview/.');
  const { instance } = await WebAssembly.instantiate(base64Bytes(base64), {});
  const e = instance.exports;
  if (e._initialize) e._initialize();
  return new Engine(e);
}

export class Engine {
  constructor(exports) {
    this.x = exports;
    this.settingCount = exports.tc_setting_count();
    this.paramCount = exports.tc_param_count();
    this.curveValues = exports.tc_curve_values();
  }

  // A buffer of n doubles in the module's memory; the view is taken anew after each
  // allocation, since the memory may grow and detach older views.
  alloc(n) {
    const at = this.x.tc_alloc(Math.max(1, n) * 8);
    if (!at) throw new Error('the engine is out of memory');
    return at;
  }

  view(at, n) {
    return new Float64Array(this.x.memory.buffer, at, n);
  }
}

// One modified item over the frames of the run: `frames` {first, count, playedFrom}.
export class EngineItem {
  constructor(engine, frames, keyed, aim) {
    this.engine = engine;
    this.frames = frames;
    const n = frames.count;
    this.played = n - frames.playedFrom;
    this.at = {
      settings: engine.alloc(engine.settingCount),
      curves: engine.alloc(engine.curveValues * 2),
      keyed: engine.alloc(n * KEYED),
      samples: engine.alloc(n * engine.paramCount),
      aim: aim ? engine.alloc(n * AIM) : 0,
      out: engine.alloc(this.played * FINAL),
    };
    engine.view(this.at.keyed, n * KEYED).set(keyed);
    if (aim) engine.view(this.at.aim, n * AIM).set(aim);
  }

  // Evaluates the shot (in a scene whose first frame is sceneFirstFrame, which places the
  // origin of the module's runs): `settings` one number per row of the table, `curves` the curves'
  // points in table order, `fillSamples(view, paramCount)` writes the animatable settings
  // of every frame. Returns a copy of the final motion, 6 doubles per played frame.
  run(settings, curves, fillSamples, fps, sceneFirstFrame) {
    const e = this.engine;
    const n = this.frames.count;
    e.view(this.at.settings, e.settingCount).set(settings);
    const c = e.view(this.at.curves, e.curveValues * 2);
    c.fill(0);
    curves.forEach((points, k) => {
      c[k * e.curveValues] = points.length;
      points.forEach(([x, v], i) => {
        c[k * e.curveValues + 1 + 2 * i] = x;
        c[k * e.curveValues + 2 + 2 * i] = v;
      });
    });
    fillSamples(e.view(this.at.samples, n * e.paramCount), e.paramCount);
    const written = e.x.tc_run(this.at.settings, this.at.curves, fps, sceneFirstFrame, this.frames.first, n,
                               this.frames.playedFrom, this.at.keyed, this.at.samples, this.at.aim,
                               this.at.out);
    if (written !== this.played) throw new Error(`the engine evaluated ${written} frames, not ${this.played}`);
    return Float64Array.from(e.view(this.at.out, this.played * FINAL));
  }
}
