// Elo difference from a match score, with a 95 % error margin.
//
// The score s = (W + D/2) / N maps to Elo by the logistic curve
// Elo = -400 log10(1/s - 1). The margin uses the trinomial variance of one
// game's result (1, 1/2, 0) around s; the bounds of s +/- 1.96 standard
// errors are mapped through the same curve and the margin is half the span.

const Z95 = 1.959963984540054;

export function scoreToElo(s) {
  if (s <= 0) return -Infinity;
  if (s >= 1) return Infinity;
  return -400 * Math.log10(1 / s - 1);
}

// Returns { games, score, elo, margin, low, high }; score is a fraction
// 0..1. With no games everything but `games` is NaN; with a score of 0 or 1
// the Elo is infinite and the margin NaN.
export function eloStats({ wins, draws, losses }) {
  const n = wins + draws + losses;
  if (n === 0) return { games: 0, score: NaN, elo: NaN, margin: NaN, low: NaN, high: NaN };
  const s = (wins + draws / 2) / n;
  const variance = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n;
  const se = Math.sqrt(variance / n);
  const elo = scoreToElo(s);
  const low = scoreToElo(s - Z95 * se);
  const high = scoreToElo(s + Z95 * se);
  const margin = Number.isFinite(elo) ? (high - low) / 2 : NaN;
  return { games: n, score: s, elo, margin, low, high };
}

export function formatElo({ elo, margin }) {
  const num = (x) => (Number.isFinite(x) ? x.toFixed(1) : Number.isNaN(x) ? 'n/a' : x > 0 ? '+inf' : '-inf');
  return `${num(elo)} +/- ${num(margin)}`;
}
