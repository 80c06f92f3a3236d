// Reads the frame-rate read-out off a picture of the canvas, glyph by glyph,
// against the font's own drawings in assets/glyphs.txt.
import fs from 'node:fs';
import { LOOK } from './look.mjs';

const COLUMNS = 5; // ink columns of every glyph
const ROWS = 9; // seven above the baseline, two below
// Screen pixels per font pixel: the font's em is its nine rows.
const PIXEL = LOOK.font_points / ROWS;
const ADVANCE = (COLUMNS + 1) * PIXEL;
const ORIGIN = { x: LOOK.readout_at?.[0], y: LOOK.readout_at?.[1] }; // where the program draws the read-out

// Each glyph's grid, as one string of '#' and '.', mapped to its character.
export function loadGlyphs(path) {
  const glyphs = new Map();
  const lines = fs.readFileSync(path, 'utf8').split('\n').filter((line) => !line.startsWith(';'));
  lines.forEach((line, at) => {
    const header = /^U\+([0-9A-F]{4}) /.exec(line);
    if (header) {
      glyphs.set(lines.slice(at + 1, at + 1 + ROWS).join(''), String.fromCodePoint(parseInt(header[1], 16)));
    }
  });
  return glyphs;
}

// The read-out's text as drawn in magenta in SHOT ({width, height, rgba}),
// with '?' for a cell that is no glyph of the font.
export function readReadOut(shot, glyphs) {
  const magenta = (x, y) => {
    const at = (y * shot.width + x) * 4;
    const [r, g, b] = LOOK.readout_rgb;
    return shot.rgba[at] === r && shot.rgba[at + 1] === g && shot.rgba[at + 2] === b;
  };
  // The first cell, "F", has ink in its top row and left column.
  let top = -1;
  for (let y = ORIGIN.y; y < ORIGIN.y + 2 * ROWS * PIXEL && top < 0; ++y) {
    for (let x = ORIGIN.x; x < ORIGIN.x + ADVANCE; ++x) {
      if (magenta(x, y)) {
        top = y;
        break;
      }
    }
  }
  let text = '';
  for (let left = ORIGIN.x; top >= 0 && left + COLUMNS * PIXEL <= shot.width; left += ADVANCE) {
    let grid = '';
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        grid += magenta(left + column * PIXEL, top + row * PIXEL) ? '#' : '.';
      }
    }
    if (!grid.includes('#')) break;
    text += glyphs.get(grid) ?? '?';
  }
  return text;
}
