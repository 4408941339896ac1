// Reading opening positions: EPD lines (four FEN fields, then opcodes such
// as hmvc, fmvn and id) or plain six-field FEN lines, one a line; '#' starts
// a comment line. The word "startpos" stands for the initial position, sent
// to the engine as "position startpos".

export function parseOpeningLine(line) {
  const text = line.trim();
  if (!text || text.startsWith('#')) return null;
  if (text === 'startpos') return { fen: null, name: 'start position' };
  const [head, ...ops] = text.split(';');
  const f = head.trim().split(/\s+/);
  if (f.length === 6 && /^\d+$/.test(f[4]) && /^\d+$/.test(f[5]) && ops.every((o) => !o.trim())) {
    return { fen: f.join(' '), name: '' };
  }
  if (f.length < 4) throw new Error(`not a position: ${text}`);
  const opcodes = {};
  // The first opcode shares the head with the four fields.
  const first = f.slice(4).join(' ');
  for (const op of [first, ...ops]) {
    const m = /^\s*(\w+)\s*(.*?)\s*$/.exec(op);
    if (m && m[1]) opcodes[m[1]] = m[2].replace(/^"(.*)"$/, '$1');
  }
  const hmvc = opcodes.hmvc ?? '0';
  const fmvn = opcodes.fmvn ?? '1';
  return { fen: [...f.slice(0, 4), hmvc, fmvn].join(' '), name: opcodes.id ?? '' };
}

export function parseOpenings(text) {
  return text.split('\n').map(parseOpeningLine).filter(Boolean);
}
