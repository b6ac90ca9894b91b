// Tuning the shot: every modified item's settings as the shot holds them, the page's
// changes on top (a built-in preset, then the controls set one by one, as `tavencam bake
// --preset NAME --set CONTROL=VALUE ...` applies them), and the engine's evaluation of the
// whole shot at those settings, turned into the hand-held tracks the views show.
//
// The shot's settings block (the metadata's "engine" record, which `tavencam preview`
// writes) holds per modified item: the values its panel shows ("controls", by control
// identifier), its animatable settings ("channels", by channel name: a number, or the
// value at every frame of the run when the channel is keyed), its saved scene blocks
// (the response curves are read from them), its keyed motion and, with a look-at target,
// the target and the parent's axes at every frame of the run. The run is the shot's frames
// and, when the shot starts after the scene's origin, the frames from the origin that the
// module's state replays before its first frame.
import { Matrix4, Quaternion } from 'three';
import { EngineItem, base64Doubles } from './engine.js';
import { ShotError } from './shot.js';

const KEYED = 9;
const AIM = 13;

function fail(message) {
  throw new ShotError(`The embedded settings block ${message}.`);
}

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// The response curves from the scene block that holds them: each curve's point count at
// its slot, then the points of every curve in slot order after the block's switch and
// count values.
function readCurves(table, blocks, name) {
  const curves = {};
  const rows = table.curves;
  const letter = rows[0]?.scene?.block;
  const block = Array.isArray(blocks) ? blocks.find((b) => b && b.tag === `TC3${letter}`) : null;
  if (!block) {
    for (const row of rows) curves[row.name] = [[0, 1], [row.default, 1]];
    return curves;
  }
  const values = (Array.isArray(block.data) ? block.data.flat() : []).map(Number);
  if (values.some((v) => !Number.isFinite(v))) fail(`of "${name}" holds a curve block with a value that is not a number`);
  // Scene blocks store single-precision numbers, which the module reads back as such.
  const f32 = values.map(Math.fround);
  const head = Math.max(...table.rows.filter((r) => r.scene?.block === letter).map((r) => r.scene.slot)) + 1;
  let at = head;
  for (const row of [...rows].sort((a, b) => a.scene.slot - b.scene.slot)) {
    const count = Math.min(table.curvePoints, Math.max(0, Math.trunc(f32[row.scene.slot] ?? 0)));
    const points = [];
    for (let i = 0; i < count; ++i, at += 2) points.push([f32[at] ?? 0, f32[at + 1] ?? 0]);
    curves[row.name] = points;
  }
  return curves;
}

// glTF's translation and rotation of a host pose (position, heading, pitch, bank): the
// position with Z mirrored, the rotation Ry(H)·Rx(P)·Rz(B) as S·R·S with S = diag(1, 1, −1).
const matrix = new Matrix4();
const quaternion = new Quaternion();
export function gltfPose(out, i, translation, rotation) {
  const [x, y, z, h, p, b] = [out[6 * i], out[6 * i + 1], out[6 * i + 2], out[6 * i + 3], out[6 * i + 4], out[6 * i + 5]];
  translation[3 * i] = x;
  translation[3 * i + 1] = y;
  translation[3 * i + 2] = -z;
  const ch = Math.cos(h), sh = Math.sin(h), cp = Math.cos(p), sp = Math.sin(p), cb = Math.cos(b), sb = Math.sin(b);
  const m = [
    [ch * cb + sh * sp * sb, sh * sp * cb - ch * sb, sh * cp],
    [cp * sb, cp * cb, -sp],
    [ch * sp * sb - sh * cb, sh * sb + ch * sp * cb, ch * cp],
  ];
  matrix.set(m[0][0], m[0][1], -m[0][2], 0, m[1][0], m[1][1], -m[1][2], 0, -m[2][0], -m[2][1], m[2][2], 0, 0, 0, 0, 1);
  quaternion.setFromRotationMatrix(matrix);
  rotation[4 * i] = quaternion.x;
  rotation[4 * i + 1] = quaternion.y;
  rotation[4 * i + 2] = quaternion.z;
  rotation[4 * i + 3] = quaternion.w;
}

// One modified item: its settings as the shot holds them and its engine inputs.
class TunedItem {
  constructor(table, engine, run, json, index) {
    if (!isObject(json) || typeof json.name !== 'string') fail(`has an item ${index} without a name`);
    this.name = json.name;
    this.node = json.node;
    const where = `of "${this.name}"`;
    if (!isObject(json.controls) || !isObject(json.channels)) fail(`${where} has no "controls" or "channels"`);
    const values = {};
    this.keyed = new Map(); // setting name -> its value at every frame of the run
    for (const row of table.rows) {
      if (row.kind === 'curve') continue;
      if (row.channel !== null) {
        const ch = json.channels[row.channel];
        if (typeof ch === 'number' && Number.isFinite(ch)) values[row.name] = ch;
        else if (isObject(ch) && typeof ch.keys === 'string') {
          this.keyed.set(row.name, base64Doubles(ch.keys, run.count, `channel ${row.channel} ${where}`));
          values[row.name] = this.keyed.get(row.name)[run.playedFrom];
        } else fail(`${where} has no value for the channel ${row.channel}`);
      } else {
        const v = json.controls[row.control.id];
        if (typeof v !== 'number' || !Number.isFinite(v)) fail(`${where} has no value for "${row.control.label}" (${row.control.id})`);
        values[row.name] = v;
      }
    }
    this.base = { values, curves: readCurves(table, json.blocks, this.name) };
    const keyed = base64Doubles(json.keyed, run.count * KEYED, `keyed motion ${where}`);
    const aim = json.aim === null || json.aim === undefined ? null : base64Doubles(json.aim, run.count * AIM, `look-at inputs ${where}`);
    this.engineItem = new EngineItem(engine, run, keyed, aim);
    this.keyedMotion = keyed;
  }
}

export class Tuning {
  constructor(table, engine, record, fps, firstFrame, lastFrame) {
    this.table = table;
    this.fps = fps;
    if (!isObject(record)) fail('is not a JSON object');
    const run = { first: record.first_frame, count: record.count, playedFrom: record.played_from };
    this.sceneFirstFrame = record.scene_first_frame;
    if (![run.first, run.count, run.playedFrom, this.sceneFirstFrame].every(Number.isInteger) || run.count <= 0 ||
        run.playedFrom < 0 || run.playedFrom >= run.count) fail('has no valid run of frames');
    if (run.first + run.playedFrom !== firstFrame || run.first + run.count - 1 !== lastFrame) {
      fail(`covers frames ${run.first + run.playedFrom} to ${run.first + run.count - 1}, not the shot's ${firstFrame} to ${lastFrame}`);
    }
    this.run = run;
    if (!Array.isArray(record.items) || record.items.length === 0) fail('holds no item');
    this.items = record.items.map((json, i) => new TunedItem(table, engine, run, json, i));
    this.preset = null; // a built-in preset's name
    this.sets = new Map(); // control id -> value, in the order they were set
  }

  // The settings of an item now: its own, or the preset's over the defaults, then the
  // controls set.
  settingsOf(item) {
    const s = this.preset !== null ? this.table.applyPreset(this.preset) : item.base;
    const values = { ...s.values };
    for (const [id, value] of this.sets) {
      const control = this.table.controls.find((c) => c.id === id);
      values[control.row.name] = value;
    }
    return { values, curves: s.curves };
  }

  // Whether the item's setting follows its keys, which no control moves.
  isKeyed(row) {
    return this.items.some((item) => item.keyed.has(row.name));
  }

  choosePreset(name) {
    this.preset = name;
    this.sets.clear(); // the preset writes every setting, so earlier changes are gone
  }

  set(control, value) {
    this.sets.delete(control.id);
    this.sets.set(control.id, value);
  }

  // Evaluates every item over the shot; returns per item its final motion (6 doubles per
  // shot frame: position, heading, pitch, bank).
  evaluate() {
    const { table } = this;
    const animated = table.rows.filter((r) => r.channel !== null);
    return this.items.map((item) => {
      const s = this.settingsOf(item);
      const settings = table.rows.map((r) => (r.kind === 'curve' ? 0 : s.values[r.name]));
      const curves = table.curves.map((r) => s.curves[r.name]);
      const fill = (view, p) => {
        const n = this.run.count;
        for (const row of animated) {
          const keys = item.keyed.get(row.name);
          const c = row.channel_row;
          if (keys) for (let f = 0; f < n; ++f) view[f * p + c] = keys[f];
          else {
            const v = s.values[row.name];
            for (let f = 0; f < n; ++f) view[f * p + c] = v;
          }
        }
      };
      return item.engineItem.run(settings, curves, fill, this.fps, this.sceneFirstFrame);
    });
  }

  // The command line that bakes what the page shows.
  command(input) {
    const words = ['tavencam', 'bake', input];
    if (this.preset !== null) words.push('--preset', this.preset);
    for (const [id, value] of this.sets) {
      const control = this.table.controls.find((c) => c.id === id);
      words.push('--set', `${control.name}=${this.table.valueText(control, value)}`);
    }
    return words;
  }
}
