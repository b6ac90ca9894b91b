// The settings panel beside the views, made from the exported table: the module panel's
// tabs, and on each the controls that show a setting, in panel order, with their labels,
// ranges, units and defaults; the built-in presets in a list; "Save preset" and "Copy
// command". A number field and its slider move together; every change, while dragging
// too, goes to `onChange`, which re-evaluates the shot. A field shows the value the page
// holds (clamped to the control's range). A setting whose channel is keyed in the scene
// keeps its keys, so its control is disabled with a note.
const el = (tag, props = {}, ...children) => {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k === 'dataset') Object.assign(e.dataset, v);
    else if (k in e) e[k] = v;
    else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
};

// Decimals a field shows for a range step hint: the panel's hint counts them.
function decimals(row) {
  if (row.kind !== 'real') return 0;
  return row.range ? Math.max(0, Math.min(6, row.range.step)) : 3;
}

export class SettingsPanel {
  constructor(root, table, tuning, handlers) {
    this.root = root;
    this.table = table;
    this.tuning = tuning;
    this.handlers = handlers;
    this.fields = new Map(); // control id -> { control, input, slider }
    this.build();
  }

  build() {
    const { table } = this;
    const tabs = el('div', { class: 'tabs', role: 'tablist' });
    const pages = el('div', { class: 'tab-pages' });
    const preset = el('select', { id: 'preset', title: 'Applies a built-in preset over the defaults, as the panel\'s Preset list does' },
      el('option', { value: '', textContent: '(the shot\'s own settings)' }),
      ...table.presets.names.map((n) => el('option', { value: n, textContent: n })));
    preset.addEventListener('change', () => this.handlers.onPreset(preset.value || null));
    this.preset = preset;
    const pageFor = new Map();
    table.tabs.forEach((label, t) => {
      const controls = table.controls.filter((c) => c.tab === t);
      if (controls.length === 0) return;
      const page = el('div', { class: 'tab-page', role: 'tabpanel', dataset: { tab: label } });
      const button = el('button', { type: 'button', role: 'tab', textContent: label, dataset: { tab: label } });
      button.addEventListener('click', () => this.showTab(label));
      tabs.append(button);
      pages.append(page);
      pageFor.set(t, page);
    });
    const main = pageFor.get(0);
    if (main) main.append(el('label', { class: 'control preset' }, el('span', { class: 'label', textContent: 'Preset' }), preset));
    let line = null;
    let lineKey = null;
    for (const control of table.controls) {
      const page = pageFor.get(control.tab);
      const item = this.makeControl(control);
      // Controls with the same row number stand on one line, as in the panel.
      const key = control.row ? `${control.tab}:${control.row}` : null;
      if (key !== null && key === lineKey) line.append(item);
      else if (key !== null) {
        line = el('div', { class: 'line' }, item);
        lineKey = key;
        page.append(line);
      } else {
        lineKey = null;
        page.append(item);
      }
    }
    const save = el('button', { type: 'button', id: 'save-preset', textContent: 'Save preset', title: 'Downloads a user preset file in the module\'s own format' });
    const copy = el('button', { type: 'button', id: 'copy-command', textContent: 'Copy command', title: 'Copies the `tavencam bake` line that reproduces the page' });
    save.addEventListener('click', () => this.handlers.onSave());
    copy.addEventListener('click', () => this.handlers.onCopy());
    this.command = el('pre', { id: 'command', class: 'command' });
    this.items = el('p', { class: 'note', textContent: this.tuning.items.length > 1
      ? `The controls set ${this.tuning.items.map((i) => `"${i.name}"`).join(', ')} alike, as --set does; they show "${this.tuning.items[0].name}".`
      : `Settings of "${this.tuning.items[0].name}".` });
    this.root.replaceChildren(el('h2', { textContent: 'Settings' }), this.items, tabs, pages,
      el('div', { class: 'actions' }, save, copy), this.command);
    this.showTab(table.tabs[0]);
  }

  makeControl(control) {
    const { row } = control;
    const keyed = this.tuning.isKeyed(row);
    const title = [`${control.name} (${control.id})`, row.unit, `default ${this.table.valueText(control, row.default)}`]
      .concat(row.range ? [`range ${row.range.min} to ${row.range.max}`] : []).join(' \u00b7 ');
    const label = el('span', { class: 'label', textContent: control.label });
    const box = el('label', { class: `control ${row.kind}`, title, dataset: { control: control.id, name: control.name } }, label);
    let input;
    let slider = null;
    if (row.kind === 'flag') {
      input = el('input', { type: 'checkbox' });
      input.addEventListener('change', () => this.changed(control, input.checked ? 'on' : 'off'));
      box.prepend(input);
    } else if (row.control.popup) {
      const names = row.name === 'rig_type' ? this.table.rigTypes : [];
      input = el('select', {}, ...names.map((n, i) => el('option', { value: String(i), textContent: n })));
      input.addEventListener('change', () => this.changed(control, input.value));
      box.append(input);
    } else {
      input = el('input', { type: 'number', step: String(10 ** -decimals(row)) });
      if (row.range) {
        input.min = String(row.range.min);
        input.max = String(row.range.max);
        slider = el('input', { type: 'range', min: String(row.range.min), max: String(row.range.max), step: String(10 ** -Math.max(decimals(row), 2)) });
        if (row.kind !== 'real') slider.step = '1';
        slider.addEventListener('input', () => this.changed(control, slider.value));
      }
      input.addEventListener('change', () => this.changed(control, input.value));
      box.append(input);
      if (slider) box.append(slider);
      const unit = row.unit.split(';')[0];
      box.append(el('span', { class: 'unit', textContent: unit }));
    }
    if (keyed) {
      input.disabled = true;
      if (slider) slider.disabled = true;
      box.classList.add('keyed');
      box.append(el('span', { class: 'note', textContent: 'keyed in the scene: the page keeps its keys' }));
    }
    this.fields.set(control.id, { control, input, slider });
    return box;
  }

  changed(control, text) {
    const parsed = this.table.parse(control, text);
    if (parsed.error) {
      this.handlers.onError(parsed.error);
      this.refresh();
      return;
    }
    this.handlers.onChange(control, parsed.value);
  }

  showTab(label) {
    for (const b of this.root.querySelectorAll('.tabs button')) b.setAttribute('aria-selected', String(b.dataset.tab === label));
    for (const p of this.root.querySelectorAll('.tab-page')) p.hidden = p.dataset.tab !== label;
  }

  // Shows the values the page holds for the first item.
  refresh() {
    const s = this.tuning.settingsOf(this.tuning.items[0]);
    this.preset.value = this.tuning.preset ?? '';
    for (const { control, input, slider } of this.fields.values()) {
      const v = s.values[control.row.name];
      if (control.row.kind === 'flag') input.checked = v !== 0;
      else if (control.row.control.popup) input.value = String(v);
      else {
        input.value = String(v);
        if (slider) slider.value = String(v);
      }
    }
    this.command.textContent = this.handlers.commandText();
  }
}
