"""Random legal positions of a given material, for the scripts of this folder."""
import chess


def random_position(rng, material):
    white, black = material.split("v")
    while True:
        board = chess.Board(None)
        squares = rng.sample(range(64), len(white) + len(black))
        ok = True
        for colour, pieces in ((chess.WHITE, white), (chess.BLACK, black)):
            for letter in pieces:
                square = squares.pop()
                piece = chess.Piece.from_symbol(letter if colour == chess.WHITE else letter.lower())
                if piece.piece_type == chess.PAWN and chess.square_rank(square) in (0, 7):
                    ok = False
                board.set_piece_at(square, piece)
        board.turn = rng.choice([chess.WHITE, chess.BLACK])
        if ok and board.is_valid():
            return board
