// The poses a bake's motion table (motion.csv) gives for an item without a parent, in the
// page's glTF axes. Host frame: left-handed, Y up, +Z forward at heading 0, rotation
// Ry(H)·Rx(P)·Rz(B), so forward = (sin H cos P, −sin P, cos H cos P). glTF frame: the
// same X and Y with Z mirrored, a camera looking down its −Z: position (x, y, z) ->
// (x, y, −z) and forward f -> (f.x, f.y, −f.z). The keyed motion is the final motion
// minus the table's offsets.
import { readFileSync } from 'node:fs';

const DEG = Math.PI / 180;

function gltfPose(position, hpbDeg) {
  const [h, p] = [hpbDeg[0] * DEG, hpbDeg[1] * DEG];
  return {
    position: [position[0], position[1], -position[2]],
    forward: [Math.sin(h) * Math.cos(p), -Math.sin(p), -Math.cos(h) * Math.cos(p)],
  };
}

// Map from frame to { handheld, keyed } poses.
export function readMotionCsv(path) {
  const [header, ...rows] = readFileSync(path, 'utf8').trim().split('\n');
  const columns = header.split(',');
  const at = (name) => {
    const i = columns.indexOf(name);
    if (i < 0) throw new Error(`${path}: no column ${name}`);
    return i;
  };
  const [frame, px, py, pz, rh, rp, rb, ox, oy, oz, oh, op, ob] =
    ['frame', 'pos_x', 'pos_y', 'pos_z', 'rot_h', 'rot_p', 'rot_b', 'off_x', 'off_y', 'off_z', 'off_h', 'off_p', 'off_b']
      .map(at);
  const poses = new Map();
  for (const row of rows) {
    const v = row.split(',').map(Number);
    const position = [v[px], v[py], v[pz]];
    const rotation = [v[rh], v[rp], v[rb]];
    const offset = [v[ox], v[oy], v[oz]];
    const turn = [v[oh], v[op], v[ob]];
    poses.set(v[frame], {
      handheld: gltfPose(position, rotation),
      keyed: gltfPose(position.map((x, i) => x - offset[i]), rotation.map((x, i) => x - turn[i])),
    });
  }
  return poses;
}
