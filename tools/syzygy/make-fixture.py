#!/usr/bin/env python3
"""Writes tests/data/syzygy-expected.tsv and tests/data/syzygy-won.epd: positions of 3 and 4 pieces with the values an
independent prober (python-chess's chess.syzygy) reads from tests/data/syzygy, for the
engine's tablebase tests. Run once, from the repository's root, where python-chess is
installed (the tests read only the file it writes):

    PYTHONPATH=/path/to/python-chess python3 tools/syzygy/make-fixture.py

Each line: FEN, the win/draw/loss value for the side to move (2 win, 1 cursed win, 0
draw, -1 blessed loss, -2 loss; "none" when the tables do not answer: a castling
right), the value the FEN's half-move clock leaves of it (a win whose distance to the
next capture or pawn move, added to the clock, passes 100 plies is cursed), and the
legal moves that keep the first value, in coordinate notation. The random positions
come from a fixed seed; the first lines are chosen cases (en passant, a castling
right, a side in check), then long wins of KBNvK with a clock that curses them (and the
losing side to move: blessed).

syzygy-won.epd holds 50 won positions for the side to move, clock 0, of ten kinds of
material (KQvK, KRvK, KPvK, KBNvK, KQvKR, KRPvK, KQvKP, KRvKP, KBBvK, KPPvK), five of each,
each won in at least 15 plies to the next capture or pawn move (with a pawn of the
winning side: any won position): a game from each must end in a win within the fifty-move rule.
"""
import random

import chess
import chess.syzygy

from positions import random_position

TABLES = "tests/data/syzygy"
OUT = "tests/data/syzygy-expected.tsv"
WON = "tests/data/syzygy-won.epd"
WON_KINDS = ["KQvK", "KRvK", "KPvK", "KBNvK", "KQvKR", "KRPvK", "KQvKP", "KRvKP", "KBBvK", "KPPvK"]
RANDOM_POSITIONS = 300

MATERIAL = [
    "KQvK", "KRvK", "KBvK", "KNvK", "KPvK",
    "KQvKQ", "KQvKR", "KQvKB", "KQvKN", "KQvKP", "KRvKR", "KRvKB", "KRvKN", "KRvKP",
    "KBvKB", "KBvKN", "KBvKP", "KNvKN", "KNvKP", "KPvKP",
    "KQQvK", "KQRvK", "KQBvK", "KQNvK", "KQPvK", "KRRvK", "KRBvK", "KRNvK", "KRPvK",
    "KBBvK", "KBNvK", "KBPvK", "KNNvK", "KNPvK", "KPPvK",
]

CHOSEN = [
    # En passant: black's pawn may take the pawn that has just passed it, or not.
    "8/8/8/8/4Pp2/8/8/K6k b - e3 0 1",
    "8/8/8/2k5/3Pp3/8/8/3K4 b - d3 0 1",
    "8/8/8/8/3pP3/8/8/K2k4 b - e3 0 1",
    # A castling right: the tables are not asked.
    "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
    "r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
    # The side to move in check.
    "8/8/8/8/8/1k6/1q6/K7 w - - 0 1",
    "k7/8/1K6/8/8/8/8/7R b - - 0 1",
]


def value(tb, board):
    if board.castling_rights:
        return None
    return tb.probe_wdl(board)


def clock_value(tb, board, v):
    if v is None or abs(v) != 2:
        return "none" if v is None else v
    return v if abs(tb.probe_dtz(board)) + board.halfmove_clock <= 100 else v // 2


def keeping_moves(tb, board, v):
    if v is None:
        return []
    kept = []
    for move in board.legal_moves:
        board.push(move)
        after = -tb.probe_wdl(board)
        board.pop()
        if after == v:
            kept.append(move.uci())
    return kept


def main():
    rng = random.Random(20270104)
    rows = []
    with chess.syzygy.open_tablebase(TABLES) as tb:
        boards = [chess.Board(fen) for fen in CHOSEN]
        # The 3- and 4-piece tables hold no cursed win at a clock of 0: a long KBNvK win
        # with a clock that leaves too few plies for it.
        cursed = 0
        while cursed < 6:
            board = random_position(rng, "KBNvK")
            dtz = tb.probe_dtz(board)
            if abs(dtz) >= 50 and not board.is_check():
                board.halfmove_clock = 100 - abs(dtz) + 10
                boards.append(board)
                cursed += 1
        for i in range(RANDOM_POSITIONS):
            boards.append(random_position(rng, MATERIAL[i % len(MATERIAL)]))
        for board in boards:
            v = value(tb, board)
            rows.append("\t".join([board.fen(), "none" if v is None else str(v), str(clock_value(tb, board, v)),
                                    " ".join(keeping_moves(tb, board, v))]))
        won = []
        for kind in WON_KINDS:
            found = 0
            while found < 5:
                board = random_position(rng, kind)
                if board.is_check() or board.is_game_over() or tb.probe_wdl(board) != 2:
                    continue
                if "P" not in kind.split("v")[0] and abs(tb.probe_dtz(board)) < 15:
                    continue
                won.append(board.fen())
                found += 1
    with open(OUT, "w") as out:
        out.write("\n".join(rows) + "\n")
    with open(WON, "w") as out:
        out.write("\n".join(won) + "\n")
    print(f"{len(rows)} positions written to {OUT}, {len(won)} to {WON}")


if __name__ == "__main__":
    main()
