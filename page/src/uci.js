// Reading the engine's UCI lines: the options of its "uci" reply and its "info" lines.

// "option name Multi PV type spin default 1 min 1 max 500" ->
// { name: 'Multi PV', type: 'spin', default: '1', min: 1, max: 500, vars: [] }
export function parseOption(line) {
  const m = /^option name (.+?) type (\S+)(.*)$/.exec(line.trim());
  if (!m) return undefined;
  const option = { name: m[1], type: m[2], vars: [] };
  const words = m[3].trim().split(' ').filter(Boolean);
  const keys = new Set(['default', 'min', 'max', 'var']);
  for (let i = 0; i < words.length; ) {
    const key = words[i++];
    const value = [];
    while (i < words.length && !keys.has(words[i])) value.push(words[i++]);
    const text = value.join(' ');
    if (key === 'var') option.vars.push(text);
    else if (key === 'min' || key === 'max') option[key] = Number(text);
    else if (key === 'default') option.default = text;
  }
  return option;
}

// An "info" line with a score and a line: { depth, multipv, score: { cp } | { mate },
// bound, wdl: [w, d, l], nodes, nps, time, pv: [uci...] }; undefined for the other
// info lines (current move, hash fill, strings).
export function parseInfo(line) {
  const words = line.trim().split(' ');
  if (words[0] !== 'info') return undefined;
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    switch (w) {
      case 'depth':
      case 'seldepth':
      case 'multipv':
      case 'nodes':
      case 'nps':
      case 'time':
      case 'hashfull':
      case 'tbhits':
        info[w] = Number(words[++i]);
        break;
      case 'score':
        if (words[i + 1] === 'cp') info.score = { cp: Number(words[i + 2]) };
        else if (words[i + 1] === 'mate') info.score = { mate: Number(words[i + 2]) };
        i += 2;
        if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
        break;
      case 'wdl':
        info.wdl = words.slice(i + 1, i + 4).map(Number);
        i += 3;
        break;
      case 'pv':
        info.pv = words.slice(i + 1);
        i = words.length;
        break;
      case 'string':
        return undefined;
      default:
        break;
    }
  }
  return info.score && info.pv && info.pv.length ? info : undefined;
}

// "bestmove e2e4 ponder e7e5" -> { move: 'e2e4', ponder: 'e7e5' }
export function parseBestmove(line) {
  const words = line.trim().split(' ');
  if (words[0] !== 'bestmove') return undefined;
  const move = words[1] && words[1] !== '(none)' && words[1] !== '0000' ? words[1] : undefined;
  return { move, ponder: words[2] === 'ponder' ? words[3] : undefined };
}

// A score for a person, from white's side: "+0.35", "-1.20", "#3", "-#2", "0.00".
export function scoreText(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if ('mate' in score) {
    const m = score.mate * sign;
    return m > 0 ? `#${m}` : `-#${-m}`;
  }
  const cp = score.cp * sign;
  return (cp > 0 ? '+' : cp < 0 ? '-' : '') + (Math.abs(cp) / 100).toFixed(2);
}

// White's share of the evaluation bar, 0 to 1.
export function whiteShare(score, whiteToMove) {
  const sign = whiteToMove ? 1 : -1;
  if ('mate' in score) return score.mate * sign > 0 ? 1 : 0;
  const cp = Math.max(-1500, Math.min(1500, score.cp * sign));
  return 1 / (1 + Math.exp(-cp / 250));
}

export function countText(n) {
  if (n >= 1e9) return (n / 1e9).toFixed(2) + ' G';
  if (n >= 1e6) return (n / 1e6).toFixed(1) + ' M';
  if (n >= 1e3) return (n / 1e3).toFixed(1) + ' k';
  return String(n);
}
