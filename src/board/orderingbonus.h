// The move ordering's bonuses, written once: the capture generator's score words, the
// quiescence ordering's words and the main search's scores all read them here.
#pragma once

#include "board/types.h"

// The score of every record a generator writes before anything orders it.
constexpr int NEW_RECORD_SCORE = -32000;

// What each kind of move adds to its base score (a capture's material difference, a
// quiet move's history, else the new record's score), highest first. The internal
// search's move, the hash move and the killers are marked moves: their bonus replaces
// the one of their type.
constexpr struct OrderingBonuses {
    int iidMove = 90000;
    int hashMove = 80000;
    int promotionCapture = 70000;
    int promotion = 60000;
    int goodCapture = 55000;
    int equalCapture = 50000;
    int killer1 = 45000;
    int killer2 = 40000;
    int quiet = 5000;
    int badCapture = -9000;
} ORDERING_BONUS{};

// The bonus of a capture by its type (capture-promotions included); 0 for any other type.
constexpr int captureBonus(int type) {
    switch (type) {
        case PROMOTION_CAPTURE: return ORDERING_BONUS.promotionCapture;
        case GOOD_CAPTURE: return ORDERING_BONUS.goodCapture;
        case EQUAL_CAPTURE: return ORDERING_BONUS.equalCapture;
        case BAD_CAPTURE: return ORDERING_BONUS.badCapture;
        default: return 0;
    }
}
