// The offset plot, drawn in the page under the timeline and as wide as its slider: per
// modified item a band of the position offsets (X, Y, Z, scene units) and a band of the
// rotation offsets (H, P, B, degrees) from the keyed motion, over the frames the timeline
// shows, with a cursor on the shown frame. Where a pixel column holds several frames it
// draws their whole range (lowest to highest), so a long shot reads as its envelope and
// not as a smear of lines. The timeline's window (zoom and pan) is the plot's.
const COLOURS = ['#e05a4f', '#4fb35a', '#4f8ee0'];
const BAND_HEIGHT = 64; // CSS pixels
const GAP = 6;

// Half the width of the timeline slider's thumb, in CSS pixels (page.css sets it): the
// slider's first and last frame sit this far inside its ends.
export const THUMB_HALF = 7;

export class Plot {
  constructor(canvas) {
    this.canvas = canvas;
    this.series = [];
    this.from = 0;
    this.to = 0;
    this.frame = 0;
  }

  // series: [{ name, first, pos: Float64Array (3 per frame), rot: Float64Array (3 per frame, degrees) }]
  setData(series) {
    this.series = series;
    this.scales = series.map((s) => ({ pos: extent(s.pos), rot: extent(s.rot) }));
  }

  setWindow(from, to) {
    this.from = from;
    this.to = to;
  }

  // The x of a frame in CSS pixels from the canvas's left edge, as the slider places it.
  frameX(frame, width = this.canvas.clientWidth) {
    const span = this.to - this.from;
    const inner = width - 2 * THUMB_HALF;
    return THUMB_HALF + (span > 0 ? ((frame - this.from) * inner) / span : inner / 2);
  }

  // The frame under an x (CSS pixels from the left edge).
  frameAt(x, width = this.canvas.clientWidth) {
    const span = this.to - this.from;
    const inner = Math.max(1, width - 2 * THUMB_HALF);
    return Math.round(this.from + ((x - THUMB_HALF) * span) / inner);
  }

  draw(frame) {
    this.frame = frame;
    const { canvas } = this;
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth;
    const height = Math.max(1, this.series.length) * 2 * (BAND_HEIGHT + GAP);
    canvas.style.height = `${height}px`;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, width, height);
    g.font = '11px system-ui, sans-serif';
    let top = 0;
    this.series.forEach((s, k) => {
      this.band(g, s, s.pos, this.scales[k].pos, top, width, `${s.name}: position (units)`, ['X', 'Y', 'Z']);
      top += BAND_HEIGHT + GAP;
      this.band(g, s, s.rot, this.scales[k].rot, top, width, `${s.name}: rotation (\u00b0)`, ['H', 'P', 'B']);
      top += BAND_HEIGHT + GAP;
    });
    const x = this.frameX(frame, width);
    g.fillStyle = '#f0b43c';
    g.fillRect(Math.round(x) - 1, 0, 2, height);
    canvas.dataset.cursorX = String(x);
    canvas.dataset.from = String(this.from);
    canvas.dataset.to = String(this.to);
  }

  band(g, s, values, scale, top, width, title, axes) {
    g.fillStyle = '#f3f4f6';
    g.fillRect(0, top, width, BAND_HEIGHT);
    const mid = top + BAND_HEIGHT / 2;
    const half = BAND_HEIGHT / 2 - 3;
    const y = (v) => mid - (v / scale) * half;
    g.strokeStyle = '#c9ccd1';
    g.beginPath();
    g.moveTo(0, mid + 0.5);
    g.lineTo(width, mid + 0.5);
    g.stroke();
    const frames = values.length / 3;
    const first = s.first;
    for (let a = 0; a < 3; ++a) {
      g.strokeStyle = COLOURS[a];
      g.fillStyle = COLOURS[a];
      g.beginPath();
      // One step per pixel column: the frames in the column give a vertical line from
      // their lowest to their highest value, joined to the next column's.
      const x0 = Math.max(0, Math.floor(this.frameX(Math.max(this.from, first))));
      const x1 = Math.min(width, Math.ceil(this.frameX(Math.min(this.to, first + frames - 1))));
      let started = false;
      for (let x = x0; x <= x1; ++x) {
        const fa = Math.max(first, Math.ceil(this.frameAtExact(x - 0.5, width)));
        const fb = Math.min(first + frames - 1, Math.floor(this.frameAtExact(x + 0.5, width)));
        let lo = Infinity;
        let hi = -Infinity;
        if (fb < fa) {
          // Zoomed in: between two frames, the line from one to the next.
          const f = Math.min(first + frames - 1, Math.max(first, Math.round(this.frameAtExact(x, width))));
          lo = hi = values[(f - first) * 3 + a];
        } else {
          for (let f = fa; f <= fb; ++f) {
            const v = values[(f - first) * 3 + a];
            if (v < lo) lo = v;
            if (v > hi) hi = v;
          }
        }
        if (!Number.isFinite(lo) || !Number.isFinite(hi)) continue;
        if (!started) g.moveTo(x, y(lo));
        else g.lineTo(x, y(lo));
        g.lineTo(x, y(hi) - (hi === lo ? 0.01 : 0));
        started = true;
      }
      g.stroke();
    }
    g.fillStyle = '#30343a';
    g.fillText(`${title}  \u00b1${scale.toPrecision(3)}`, 4, top + 12);
    axes.forEach((name, a) => {
      g.fillStyle = COLOURS[a];
      g.fillText(name, width - 40 + a * 12, top + 12);
    });
  }

  frameAtExact(x, width) {
    const span = this.to - this.from;
    const inner = Math.max(1, width - 2 * THUMB_HALF);
    return this.from + ((x - THUMB_HALF) * span) / inner;
  }
}

function extent(values) {
  let m = 0;
  for (const v of values) if (Number.isFinite(v)) m = Math.max(m, Math.abs(v));
  return m > 0 ? m * 1.05 : 1;
}
