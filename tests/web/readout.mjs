// Reads the frame-rate read-out off a picture of the canvas, glyph by glyph,
// against the font's own drawings in assets/glyphs.txt.
import fs from 'node:fs';

const PIXEL = 2; // screen pixels per font pixel at the program's 18 points
const COLUMNS = 5; // ink columns of every glyph
const ROWS = 9; // seven above the baseline, two below
const ADVANCE = (COLUMNS + 1) * PIXEL;
const ORIGIN = { x: 20, y: 20 }; // where the program draws the read-out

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
    return shot.rgba[at] === 255 && shot.rgba[at + 1] === 0 && shot.rgba[at + 2] === 255;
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
