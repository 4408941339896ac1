// The win/draw/loss model.
#include "search/wdl.h"

#include <algorithm>
#include <cmath>

#include "search/search.h"

namespace {

// a(m) and b(m) as cubic polynomials of x = m / 58 (m kept within 10..78), in
// centipawns: a is the score at which win and draw are equally likely, b how fast the
// win chance grows with the score around it; from self-play games at 10+0.1 (fastchess,
// its PGN's scores), one in five held out to check the fit (tools/wdl/fit.js says how).
// The games are tools/wdl/selfplay-10+0.1.pgn.xz (xz -dk unpacks them beside it).
// Fitted to 1327 of the engine's own games by
//   node tools/wdl/fit.js --write tools/wdl/selfplay-10+0.1.pgn
constexpr double A[4] = {-51.559, 379.942, -590.652, 320.303};
constexpr double B[4] = {156.536, -209.249, 70.883, 101.387};

double polynomial(const double (&c)[4], double x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

// The chance, in per mille rounded, that the side with score s wins.
int winPerMille(double s, double a, double b) { return int(std::lround(1000.0 / (1.0 + std::exp((a - s) / b)))); }

}  // namespace

int wdlMaterial(const Board& b) {
    static constexpr int value[6] = {1, 3, 3, 5, 9, 0};
    int m = 0;
    for (Piece p = WHITE_PAWN; p < NO_PIECE; ++p) m += value[pieceTypeOf[p]] * popcount(b.pieces[p]);
    return m;
}

WdlChances wdlChances(int score, int material) {
    if (score > MATE_DISPLAY) return {1000, 0, 0};
    if (score < -MATE_DISPLAY) return {0, 0, 1000};
    const double x = std::clamp(material, 10, 78) / 58.0;
    const double a = polynomial(A, x), b = std::max(polynomial(B, x), 1.0);
    int w = winPerMille(score, a, b), l = winPerMille(-score, a, b);
    // Rounding may leave no room for the draw: the larger share gives way.
    if (w + l > 1000) (w > l ? w : l) = 1000 - (w > l ? l : w);
    return {w, 1000 - w - l, l};
}
