// The settings as the page tunes them: the table the build exported from the module
// (kSettings, the panel's tabs and controls, the rig types, the built-in presets and the
// preset file's keys, see preview/export_settings.cpp), an item's settings read from the
// shot, and what the page does with them as the module's panel would: controls found by
// the names `tavencam bake --set` takes, values taken as that command takes them and
// clamped to the control's range, built-in presets applied over the defaults, and the
// user preset file and the command line that reproduce the page.
import { ShotError } from './shot.js';

// The table, with look-ups by name and by control.
export class SettingsTable {
  constructor(json) {
    if (!json || !Array.isArray(json.settings) || !Array.isArray(json.controls)) {
      throw new ShotError('The page carries no settings table: it was not built by preview/.');
    }
    this.rawControls = json.controls;
    this.tabs = json.tabs;
    this.rigTypes = json.rig_types;
    this.presets = json.builtin_presets;
    this.presetKeys = json.preset_keys;
    this.curvePoints = json.curve_points;
    this.byName = new Map(json.settings.map((r, i) => [r.name, { ...r, index: i }]));
    this.rows = json.settings.map((r) => this.byName.get(r.name));
    this.paramCount = this.rows.filter((r) => r.channel !== null).length;
    this.curves = this.rows.filter((r) => r.kind === 'curve');
    // The controls that show a setting, in panel order, with the names --set finds them by.
    this.controls = json.controls.filter((c) => c.setting !== null).map((c) => ({
      ...c,
      tabLabel: this.tabs[c.tab],
      row: this.byName.get(c.setting),
    }));
    for (const c of this.controls) c.name = this.commandName(c);
  }

  // The shortest name that `--set` finds this control alone by: its label, else
  // "Tab/Label", else its identifier.
  commandName(control) {
    const all = this.allControls();
    if (all.filter((c) => c.label === control.label).length === 1) return control.label;
    const inTab = all.filter((c) => c.label === control.label && c.tab === control.tab);
    if (inTab.length === 1) return `${this.tabs[control.tab]}/${control.label}`;
    return control.id;
  }

  // Every control of the panel, also those that show no setting (buttons, the other
  // popups), so that names are told apart as the panel tells them.
  allControls() {
    return this.rawControls;
  }

  // A control by the name --set takes: a number (decimal or 0x hexadecimal) is its
  // identifier, "Tab/Label" names it within a tab, a label alone across the panel.
  // Returns { control } or { error }.
  find(ref) {
    const all = this.allControls();
    const text = String(ref).trim();
    if (/^(0[xX][0-9a-fA-F]+|\d+)$/.test(text)) {
      const id = Number(text);
      const c = this.controls.find((k) => Number(k.id) === id);
      if (c) return { control: c };
      if (all.some((k) => Number(k.id) === id)) return { error: `control ${text} holds no setting the page tunes` };
      return { error: `the panel has no control ${text}` };
    }
    const slash = text.indexOf('/');
    const tab = slash >= 0 ? text.slice(0, slash) : null;
    const label = slash >= 0 ? text.slice(slash + 1) : text;
    const found = all.filter((k) => k.label === label && (tab === null || this.tabs[k.tab] === tab));
    if (found.length === 0) return { error: `the panel has no control "${text}"` };
    if (found.length > 1) {
      const names = found.map((k) => `${this.tabs[k.tab]}/${k.label} (${k.id})`).join(', ');
      return { error: `"${text}" names ${found.length} controls: ${names}; name one by tab or identifier` };
    }
    const c = this.controls.find((k) => k.id === found[0].id);
    return c ? { control: c } : { error: `"${text}" holds no setting the page tunes` };
  }

  // The value a control takes from text, as `--set` reads it and the panel clamps it:
  // { value } or { error }. A switch takes on/off or a whole number (any other than 0 is
  // on), a popup an entry's name or index, a number field a number, clamped to the
  // control's range and rounded to six decimals; a whole-number field drops the fraction.
  parse(control, text) {
    const row = control.row;
    const t = String(text).trim();
    if (row.kind === 'flag') {
      if (t === 'on' || t === 'off') return { value: t === 'on' ? 1 : 0 };
      if (!/^[-+]?\d+$/.test(t)) return { error: `"${control.label}" takes on, off or a whole number, not "${t}"` };
      return { value: Number(t) !== 0 ? 1 : 0 };
    }
    if (row.control.popup) {
      const names = row.name === 'rig_type' ? this.rigTypes : [];
      let index = names.indexOf(t);
      if (index < 0 && /^\d+$/.test(t)) index = Number(t);
      if (!(index >= 0 && index < names.length)) {
        return { error: `"${control.label}" has no entry "${t}" (entries: ${names.map((n) => `"${n}"`).join(', ')})` };
      }
      return { value: index };
    }
    if (t === '' || !Number.isFinite(Number(t))) return { error: `"${control.label}" takes a number, not "${t}"` };
    let v = this.clamp(row, Number(t));
    // A number keeps the six decimals the module's preset files keep, so that the preset
    // the page saves gives the page's motion.
    if (row.kind === 'real') v = Number(printfFixed(v, 6));
    return { value: v };
  }

  // A value held within the row's range hint (whole numbers for an integer row).
  clamp(row, value) {
    let v = row.kind === 'real' ? value : Math.trunc(value);
    if (row.range) v = Math.min(row.range.max, Math.max(row.range.min, v));
    return v;
  }

  // The text `--set` gives for a value of the control.
  valueText(control, value) {
    const row = control.row;
    if (row.kind === 'flag') return value ? 'on' : 'off';
    if (row.control.popup && row.name === 'rig_type') return this.rigTypes[value] ?? String(value);
    return String(value);
  }

  // Every setting at its default (a curve: (0, 1) and (end x, 1)).
  defaults() {
    const values = {};
    const curves = {};
    for (const row of this.rows) {
      if (row.kind === 'curve') curves[row.name] = [[0, 1], [row.default, 1]];
      else values[row.name] = row.default;
    }
    return { values, curves };
  }

  // The settings after built-in preset `name`: the defaults and the style's values, the
  // look-at target kept (it is not a setting the page holds).
  applyPreset(name) {
    const index = this.presets.names.indexOf(name);
    if (index < 0) return null;
    const s = this.defaults();
    for (const [setting, column] of Object.entries(this.presets.values)) {
      const row = this.byName.get(setting);
      s.values[setting] = row.kind === 'real' ? column[index] : Math.trunc(column[index]);
    }
    return s;
  }
}

export function readSettingsTable(text) {
  let json;
  try {
    json = JSON.parse(text);
  } catch (e) {
    throw new ShotError(`The page's settings table is not valid JSON (${e.message}).`);
  }
  return new SettingsTable(json);
}

// --- printf's %.Nf, for the preset file the module writes with it ----------------------

// x rounded to n decimals as C's printf does: to the nearest, a tie to the even last
// digit, which Number.prototype.toFixed (ties away from zero) does not do.
export function printfFixed(x, n) {
  if (!Number.isFinite(x)) return x > 0 ? 'inf' : x < 0 ? '-inf' : 'nan';
  const text = x.toFixed(n);
  if (Math.abs(x) >= 1e21) return text;
  // An exact tie: x * 10^(n+1) is a whole number ending in 5.
  const buffer = new DataView(new ArrayBuffer(8));
  buffer.setFloat64(0, Math.abs(x));
  const bits = buffer.getBigUint64(0);
  const exponent = Number((bits >> 52n) & 0x7ffn);
  let mantissa = bits & ((1n << 52n) - 1n);
  if (exponent === 0 && mantissa === 0n) return text;
  mantissa = exponent === 0 ? mantissa : mantissa | (1n << 52n);
  const shift = (exponent === 0 ? 1 : exponent) - 1075; // x = mantissa * 2^shift
  let scaled = mantissa * 10n ** BigInt(n + 1);
  if (shift >= 0) scaled <<= BigInt(shift);
  else {
    const divisor = 1n << BigInt(-shift);
    if (scaled % divisor !== 0n) return text;
    scaled /= divisor;
  }
  if (scaled % 10n !== 5n) return text;
  let kept = scaled / 10n; // rounded down
  if (kept % 2n === 1n) kept += 1n; // to even
  const digits = kept.toString().padStart(n + 1, '0');
  const whole = digits.slice(0, digits.length - n);
  const fraction = digits.slice(digits.length - n);
  return `${x < 0 ? '-' : ''}${whole}${n > 0 ? `.${fraction}` : ''}`;
}

// The user preset file of the settings, line for line as the module writes one: the key
// table's order, an int as %d, a real as %.6f, a curve's count as %d and its points as
// %.8f %.8f.
export function presetFileText(table, settings) {
  const lines = [];
  for (const k of table.presetKeys) {
    if (k.kind === 'int') lines.push(`${k.key} ${Math.trunc(settings.values[k.setting])}`);
    else if (k.kind === 'real') lines.push(`${k.key} ${printfFixed(settings.values[k.setting], 6)}`);
    else if (k.kind === 'count') lines.push(`${k.key} ${settings.curves[k.setting].length}`);
    else {
      for (const [x, v] of settings.curves[k.setting]) lines.push(`${k.key} ${printfFixed(x, 8)} ${printfFixed(v, 8)}`);
    }
  }
  return `${lines.join('\n')}\n`;
}

// A word for a POSIX shell: as it is when it holds nothing the shell reads, else quoted.
export function shellWord(text) {
  if (/^[A-Za-z0-9_./:=@%+,-]+$/.test(text)) return text;
  return `'${text.replace(/'/g, "'\\''")}'`;
}
