#include "eval/evaluator.h"
#include <cmath>
namespace {
const int om[13] = {100,318,325,520,975,10000,100,318,325,520,975,10000,0};
const int em[13] = {110,310,325,520,975,10000,110,310,325,520,975,10000,0};
// grids rank 8 first
const int P_O[64] = {0,0,0,0,0,0,0,0, 50,50,50,50,50,50,50,50, 10,10,20,30,30,20,10,10, 5,5,10,15,15,10,5,5, 0,0,0,20,20,0,0,0, 5,-5,-10,0,0,-10,-5,5, 5,10,10,-20,-20,10,10,5, 0,0,0,0,0,0,0,0};
const int P_E[64] = {0,0,0,0,0,0,0,0, 50,50,50,50,50,50,50,50, 10,10,20,30,30,20,10,10, 5,5,10,25,25,10,5,5, 0,5,5,10,10,5,5,0, 1,-1,-1,0,0,-1,-1,1, 1,1,1,-2,-2,1,1,1, 0,0,0,0,0,0,0,0};
const int N_[64] = {-50,-40,-30,-30,-30,-30,-40,-50, -40,-20,0,0,0,0,-20,-40, -30,0,10,15,15,10,0,-30, -30,5,15,20,20,15,5,-30, -30,0,15,20,20,15,0,-30, -30,5,10,15,15,10,5,-30, -40,-20,0,5,5,0,-20,-40, -50,-40,-30,-30,-30,-30,-40,-50};
const int B_[64] = {-20,-10,-10,-10,-10,-10,-10,-20, -10,0,0,0,0,0,0,-10, -10,0,5,10,10,5,0,-10, -10,5,5,10,10,5,5,-10, -10,0,10,10,10,10,0,-10, -10,10,10,10,10,10,10,-10, -10,5,0,0,0,0,5,-10, -20,-10,-10,-10,-10,-10,-10,-20};
const int R_W[64] = {0,0,0,5,5,0,0,0, 5,10,10,10,10,10,10,5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, 0,0,0,0,0,0,0,0};
const int R_B[64] = {0,0,0,5,5,0,0,0, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, -5,0,0,0,0,0,0,-5, 5,10,10,10,10,10,10,5, 0,0,0,0,0,0,0,0};
const int Q_[64] = {-20,-10,-10,-5,-5,-10,-10,-20, -10,0,0,0,0,0,0,-10, -10,0,5,5,5,5,0,-10, -5,0,5,5,5,5,0,-5, 0,0,5,5,5,5,0,-5, -10,5,5,5,5,5,0,-10, -10,0,5,0,0,0,0,-10, -20,-10,-10,-5,-5,-10,-10,-20};
const int K_O[64] = {-30,-40,-40,-50,-50,-40,-40,-30, -30,-40,-40,-50,-50,-40,-40,-30, -30,-40,-40,-50,-50,-40,-40,-30, -30,-40,-40,-50,-50,-40,-40,-30, -20,-30,-30,-40,-40,-30,-30,-20, -10,-20,-20,-20,-20,-20,-20,-10, 20,20,0,0,0,0,20,20, 20,30,10,0,0,10,30,20};
const int K_E[64] = {0,10,20,30,30,20,10,0, 10,20,30,40,40,30,20,10, 20,30,40,50,50,40,30,20, 30,40,50,60,60,50,40,30, 30,40,50,60,60,50,40,30, 20,30,40,50,50,40,30,20, 10,20,30,40,40,30,20,10, 0,10,20,30,30,20,10,0};
int OT[13][64], ET[13][64];
Bitboard PPM[2][64], ADJ[64];
struct Init { Init() {
  auto g = [](const int* grid, int sq) { return grid[(7 - sq/8)*8 + sq%8]; };
  for (int s=0;s<64;s++) {
    int m = s ^ 56;
    OT[0][s]=g(P_O,s); ET[0][s]=g(P_E,s); OT[6][s]=g(P_O,m); ET[6][s]=g(P_E,m);
    OT[1][s]=ET[1][s]=g(N_,s); OT[7][s]=ET[7][s]=g(N_,m);
    OT[2][s]=ET[2][s]=g(B_,s); OT[8][s]=ET[8][s]=g(B_,m);
    OT[3][s]=ET[3][s]=g(R_W,s); OT[9][s]=ET[9][s]=g(R_B,s);
    OT[4][s]=ET[4][s]=g(Q_,s); OT[10][s]=ET[10][s]=g(Q_,m);
    OT[5][s]=g(K_O,s); ET[5][s]=g(K_E,s); OT[11][s]=g(K_O,m); ET[11][s]=g(K_E,m);
    OT[12][s]=ET[12][s]=0;
    int f=s%8, r=s/8;
    Bitboard files=0; for (int ff=f-1; ff<=f+1; ff++) if (ff>=0&&ff<8) for (int rr=0;rr<8;rr++) files|=bit(rr*8+ff);
    Bitboard adj=0; for (int ff=f-1; ff<=f+1; ff+=2) if (ff>=0&&ff<8) for (int rr=0;rr<8;rr++) adj|=bit(rr*8+ff);
    ADJ[s]=adj;
    Bitboard w=0; int lo = (r==0)? s+1 : s; for (int i=lo;i<=56+f;i++) if (files & bit(i)) w|=bit(i);
    Bitboard b=0; if (r!=0) for (int i=f+1;i<=s;i++) if (files & bit(i)) b|=bit(i);
    PPM[0][s]=w; PPM[1][s]=b;
  }
}} init_;
}
int Evaluator::computeGamePhase(const Board& b) {
  int P = popcount(b.occupancy()); int n = b.moveCounter;
  if (n > 24 && P <= 14) return ENDGAME;
  if (n <= 16 && P > 27) return OPENING;
  return MIDDLEGAME;
}
int Evaluator::blendv(int o, int e, int n) const {
  if (gamePhase == ENDGAME || n > 39) return e;
  return (int)std::trunc((double)o + (double)(e - o) / (double)(40 - n));
}
int Evaluator::pieceValue(const Board& b, Piece p) const { if (p == NO_PIECE) return 0; return blendv(om[p], em[p], b.moveCounter); }
int Evaluator::evalMobility(const Board& b, Color c) const {
  Bitboard occ = b.occupancy(); Bitboard U = 0; int M = 0;
  Bitboard bu = 0; for (Bitboard x = b.piecesOf(c, BISHOP); x;) bu |= Board::bishopAttacks(popLowest(x), occ);
  M += popcount(bu); U |= bu;
  for (Bitboard x = b.piecesOf(c, ROOK); x;) { Bitboard a = Board::rookAttacks(popLowest(x), occ); M += popcount(a); U |= a; }
  for (Bitboard x = b.piecesOf(c, QUEEN); x;) { Square s = popLowest(x); Bitboard a = Board::rookAttacks(s, occ)|Board::bishopAttacks(s,occ); M += popcount(a); U |= a; }
  if (!U) return M;
  Bitboard ok = b.piecesOf(c^1, KING); Bitboard Z = 0;
  if (ok) { Z = kingAttacks[lowestSquare(ok)] | (ok & (ok - 1)); }
  return M + popcount(U & b.colorPieces[c^1]) + 10 * popcount(U & Z);
}
int Evaluator::evaluate(const Board& b) {
  gamePhase = computeGamePhase(b);
  int n = b.moveCounter;
  int total[2] = {0,0};
  for (int c = 0; c < 2; c++) {
    int o = c ^ 1; int t = 0;
    for (int k = 0; k < 6; k++) { Piece p = c*6+k; t += popcount(b.pieces[p]) * pieceValue(b, p); }
    t += evalMobility(b, c);
    for (int k = 0; k < 6; k++) { Piece p = c*6+k; for (Bitboard x = b.pieces[p]; x;) { Square s = popLowest(x); t += blendv(OT[p][s], ET[p][s], n);} }
    bool oq = b.piecesOf(o, QUEEN) != 0;
    if (gamePhase != ENDGAME) {
      if (b.castled[c]) t += oq ? 30 : 20;
      else if (b.castleRights[c] == BOTH_SIDES) t += 5;
      else if (b.castleRights[c] == NO_CASTLE) t += oq ? -30 : -20;
    }
    Bitboard pw = b.piecesOf(c, PAWN), op = b.piecesOf(o, PAWN);
    for (Bitboard x = pw; x;) { Square s = popLowest(x);
      if (bit(s) & 0x0000001818000000ULL) t += 15;
      if ((pw & fileRays[s])) t -= 15;
      if (!(pw & ADJ[s])) t -= 15; else if (!(pw & kingAttacks[s])) t -= 15;
      if (!(op & PPM[c][s])) t += 20;
    }
    Bitboard bs = b.piecesOf(c, BISHOP);
    if ((bs & 0x55AA55AA55AA55AAULL) && (bs & 0xAA55AA55AA55AA55ULL)) t += 30;
    total[c] = t;
  }
  int s = b.sideToMove;
  return total[s] - total[s ^ 1];
}
