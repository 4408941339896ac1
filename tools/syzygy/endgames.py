#!/usr/bin/env python3
"""Plays Tessaryn against Stockfish from won and drawn positions of 3 and 4 pieces, and
counts how many it converts (the won side is Tessaryn's) and holds (Tessaryn has the
weaker side of a drawn position). Stockfish probes the same tables. A measurement of
ours, not a test: it needs python-chess and Debian's stockfish.

    PYTHONPATH=/path/to/python-chess python3 tools/syzygy/endgames.py \\
        --engine ./tessaryn --tables tests/data/syzygy [--no-engine-tables] \\
        [--games 100] [--movetime 0.1] [--concurrency 3]

Half the games start from positions won for Tessaryn's side (the kinds of
tests/data/syzygy-won.epd, drawn anew from a fixed seed), half from drawn positions in
which Tessaryn has the side with less material. A game ends by the rules (mate,
stalemate, too little material, threefold repetition, fifty moves) or after 300 plies.
"""
import argparse
import concurrent.futures
import random

import chess
import chess.engine
import chess.syzygy

from positions import random_position

WON_KINDS = ["KQvK", "KRvK", "KPvK", "KBNvK", "KQvKR", "KRPvK", "KQvKP", "KRvKP", "KBBvK", "KPPvK"]
# Drawn positions where the side with more material may still press: Tessaryn defends.
DRAWN_KINDS = ["KRvKB", "KRvKN", "KPvK", "KQvKP", "KRvKP", "KBPvK", "KNPvK", "KRvKR", "KQvKQ", "KBvKP"]


def playable_position(rng, material):
    while True:
        board = random_position(rng, material)
        if not board.is_game_over():
            return board


def positions(tables, count, seed=20270104):
    """(board, Tessaryn's colour, "won" or "drawn") for count games, half of each."""
    rng = random.Random(seed)
    out = []
    with chess.syzygy.open_tablebase(tables) as tb:
        for i in range(count // 2):
            kind = WON_KINDS[i % len(WON_KINDS)]
            while True:
                board = playable_position(rng, kind)
                board.turn = chess.WHITE
                if board.is_valid() and not board.is_game_over() and not board.is_check() and tb.probe_wdl(board) == 2:
                    if "P" in kind.split("v")[0] or abs(tb.probe_dtz(board)) >= 15:
                        break
            out.append((board, chess.WHITE, "won"))
        for i in range(count - count // 2):
            kind = DRAWN_KINDS[i % len(DRAWN_KINDS)]
            while True:
                board = playable_position(rng, kind)
                if not board.is_valid() or board.is_game_over():
                    continue
                # Drawn, and some move of the stronger side (white) would still win
                # against a wrong reply: a position with play left in it.
                if tb.probe_wdl(board) == 0 and any_winning_try(tb, board):
                    break
            out.append((board, chess.BLACK, "drawn"))
    return out


def any_winning_try(tb, board):
    """Whether the defender (black) has a losing move somewhere within one move."""
    if board.turn == chess.BLACK:
        return any(lose_after(tb, board, m) for m in board.legal_moves)
    for m in board.legal_moves:
        board.push(m)
        losing = any(lose_after(tb, board, r) for r in board.legal_moves)
        board.pop()
        if losing:
            return True
    return False


def lose_after(tb, board, move):
    board.push(move)
    try:
        return tb.probe_wdl(board) == 2  # white to move wins
    except KeyError:
        return False
    finally:
        board.pop()


def play(args, board, colour):
    ours = chess.engine.SimpleEngine.popen_uci(args.engine)
    theirs = chess.engine.SimpleEngine.popen_uci("/usr/games/stockfish")
    try:
        if not args.no_engine_tables:
            ours.configure({"SyzygyPath": args.tables})
        theirs.configure({"SyzygyPath": args.tables, "Threads": 1, "Hash": 16})
        b = board.copy()
        limit = chess.engine.Limit(time=args.movetime)
        while not b.is_game_over(claim_draw=True) and b.ply() < 300:
            engine = ours if b.turn == colour else theirs
            b.push(engine.play(b, limit).move)
        outcome = b.outcome(claim_draw=True)
        result = "*" if outcome is None else outcome.result()
        return result, b.ply(), b.halfmove_clock
    finally:
        ours.quit()
        theirs.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default="./tessaryn")
    parser.add_argument("--tables", default="tests/data/syzygy")
    parser.add_argument("--no-engine-tables", action="store_true")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--movetime", type=float, default=0.1)
    parser.add_argument("--concurrency", type=int, default=3)
    args = parser.parse_args()

    games = positions(args.tables, args.games)
    tally = {"won": [0, 0], "drawn": [0, 0]}
    with concurrent.futures.ThreadPoolExecutor(args.concurrency) as pool:
        futures = [(pool.submit(play, args, b, c), b, c, kind) for b, c, kind in games]
        for future, board, colour, kind in futures:
            result, plies, clock = future.result()
            ours_won = result == ("1-0" if colour == chess.WHITE else "0-1")
            draw = result == "1/2-1/2"
            good = ours_won if kind == "won" else (draw or ours_won)
            tally[kind][0] += good
            tally[kind][1] += 1
            print(f"{kind:5} {'ok ' if good else 'NOT'} {result:7} {plies:3} plies  {board.fen()}", flush=True)
    print(f"converted {tally['won'][0]} of {tally['won'][1]} won positions, "
          f"held {tally['drawn'][0]} of {tally['drawn'][1]} drawn ones"
          f" ({'without' if args.no_engine_tables else 'with'} Tessaryn's tables)")


if __name__ == "__main__":
    main()
