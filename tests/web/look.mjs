// What the window shows and the data files' names, from src/look.hpp as the
// frame check prints it (check_frame --look, MW_CHECK_FRAME), so that the
// page's tests follow a change there.
import { execFileSync } from 'node:child_process';

export const LOOK = process.env.MW_CHECK_FRAME
  ? JSON.parse(execFileSync(process.env.MW_CHECK_FRAME, ['--look'], { encoding: 'utf8', timeout: 30_000 }))
  : {};

// TEXT, matched as itself in a regular expression.
export const literally = (text) => String(text).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
