# How often a strength level plays its search's best line: at each level, over the match
# openings (tools/match/openings.epd) four times each, with MultiPV 4 so that the score
# line written last before "bestmove" (the move played) carries its line's number.
# Untimed searches: each level searches its own node budget.
#   python3 bench/strength-choice.py ./tessaryn
import os
import re
import subprocess
import sys

engine = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
fens = []
for line in open(os.path.join(here, "..", "tools", "match", "openings.epd")):
    line = line.strip()
    if not line or line.startswith("#") or line == "startpos":
        continue
    fields = line.split(" hmvc")[0].split()
    fens.append(" ".join(fields[:4]) + " 0 1")
for elo in (800, 1000, 1200, 1400, 1600, 1800):
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    p.stdin.write("setoption name UCI_LimitStrength value true\n")
    p.stdin.write(f"setoption name UCI_Elo value {elo}\nsetoption name MultiPV value 4\n")
    first = moves = 0
    for run in range(4):
        for fen in fens:
            p.stdin.write(f"position fen {fen}\ngo depth 80\n")
            p.stdin.flush()
            last = None
            for out in p.stdout:
                if out.startswith("bestmove"):
                    break
                m = re.match(r"info depth \d+ multipv (\d+) score", out)
                if m:
                    last = int(m.group(1))
            if last:
                moves += 1
                first += last == 1
    print(f"level {elo}: {moves} moves, line 1 played {100 * first / max(moves, 1):.0f} %")
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait()
