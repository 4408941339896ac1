// Command loop and handlers.
#include "uci/uci.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <thread>

#include "agent/agent.h"
#include "board/board.h"
#include "search/tablebase.h"
#include "uci/bench.h"
#include "uci/goline.h"
#include "uci/output.h"
#include "uci/stringutil.h"

// Turns each input line into a command number and runs the handler for it, which mostly works on
// the one shared SearchAgent. readCommand() leaves the number in command and the tidied text in
// line; executeCommand() picks the handler, and handlers that take arguments cut them out of line
// themselves. The options are held by pointer: setOption() stores the new text and passes the
// parsed value to the agent, and clearOptions() frees them. A name's index in this table is its
// UciCommand value, so the table and the enum must keep the same order.
const char* const commandNames[COMMAND_COUNT] = {"none",     "quit",      "uci",   "ucinewgame", "isready",
                                                 "position", "setoption", "go",    "stop",       "test",
                                                 "unknow",   "ponderhit", "bench", "perft"};
const char* const engineName = "Tessaryn";
const char* const engineAuthor = "Quorvane";
const char* const engineVersion = TESSARYN_VERSION;

std::string engineBanner() { return std::string(engineName) + ". Copyright (C) 2026 " + engineAuthor + ". "; }

// Deliberately never deleted, like the agent: it lives until the process ends.
Uci& Uci::getInstance() {
    static Uci* instance = new Uci();
    return *instance;
}

Uci::Uci() { SearchAgent::getInstance().output = sendLine; }

void Uci::send(const std::string& text) { sendLine(text); }

int Uci::readCommand(std::istream& in) {
    command = CMD_UNKNOWN;
    std::string text;
    // End of input acts as "quit": the text is then empty, matches no name below, and so the
    // number set here stands.
    if (!std::getline(in, text)) command = CMD_QUIT;
    // Windows GUIs end their lines with CR LF: the carriage return is not part of the
    // command.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // The handlers search for keywords with single blanks, such as "position startpos moves ", and
    // would miss them in a line with doubled ones.
    StringUtil::normalizeSpaces(text);
    line = text;
    // Whole words are compared, so "ucinewgame" is not taken for "uci". Without a blank, find()
    // gives npos and the word is the entire line.
    const std::string word = line.substr(0, line.find(' '));
    for (int k = 0; k < COMMAND_COUNT; ++k)
        if (word == commandNames[k]) command = k;
    return command;
}

void Uci::executeCommand() {
    switch (command) {
        case CMD_NONE: break;
        case CMD_QUIT: quit(); break;
        case CMD_UCI: uci(); break;
        case CMD_UCINEWGAME: uciNewGame(); break;
        case CMD_ISREADY: send("readyok"); break;
        case CMD_POSITION: position(); break;
        case CMD_SETOPTION: setOption(); break;
        case CMD_GO: go(); break;
        case CMD_STOP: stop(); break;
        case CMD_TEST: test(); break;
        case CMD_PONDERHIT: ponderHit(); break;
        case CMD_BENCH: bench(); break;
        case CMD_PERFT: perft(); break;
        default: send("Unknown command(" + line + "). "); break;
    }
}

void Uci::loop(std::istream& in) {
    while (true) {
        const int c = readCommand(in);
        // "quit" is executed before it is tested for, so its handler has ended a running search by
        // the time the loop returns.
        executeCommand();
        if (c == CMD_QUIT) break;
    }
}

void Uci::uci() {
    send(std::string("id name ") + engineName + " " + engineVersion);
    send(std::string("id author ") + engineAuthor);
    for (const UciOption* o : options) send(o->toString());
    // The interface takes this line as the end of the option list, so it has to come last.
    send("uciok");
}

void Uci::position() {
    SearchAgent& agent = SearchAgent::getInstance();
    std::string rejected;
    // The longer form is tested first because "position startpos" also occurs in it, and that
    // branch would drop the moves. A line that fits none of the three forms leaves the board as it
    // was.
    if (StringUtil::contains(line, "position startpos moves ")) {
        rejected = agent.setPositionByMoves(StringUtil::getAfterString(line, "position startpos moves "));
    } else if (StringUtil::contains(line, "position fen ")) {
        // The text before " moves" is the FEN; the moves are then played on it.
        const std::string rest = StringUtil::getAfterString(line, "position fen ");
        const size_t movesAt = rest.find(" moves");
        agent.setPositionByFen(rest.substr(0, movesAt));
        // The 7 skips " moves" and the blank after it. If the line ends in "moves", that is one
        // too far: with 20 characters and movesAt 14, substr(21) would throw, so min() makes it 20
        // and the move list is empty.
        if (movesAt != std::string::npos) rejected = agent.playMoves(rest.substr(std::min(movesAt + 7, rest.size())));
    } else if (StringUtil::contains(line, "position startpos")) {
        agent.setPositionByMoves("");
    }
    if (!rejected.empty()) send("info string illegal move " + rejected + ": the moves from it on are not played");
}

void Uci::go() {
    SearchAgent& agent = SearchAgent::getInstance();
    // The line is read against the board of the last "position" and the limits already held by the
    // agent. The result is stored before the start because the time budget is worked out from
    // agent.limits.
    agent.limits = readGoLine(line, agent.board, agent.limits);
    agent.startSearch();
}

void Uci::stop() { SearchAgent::getInstance().stopSearch(); }

void Uci::ponderHit() { SearchAgent::getInstance().ponderHit(); }

void Uci::quit() { SearchAgent::getInstance().stopAndWait(); }

void Uci::uciNewGame() {
    SearchAgent& agent = SearchAgent::getInstance();
    // newGame() resets the board and limits and empties the hash table, so the search using them
    // has to end first.
    agent.stopAndWait();
    agent.newGame();
}

// setOptions() copies only the pointers, so the objects are freed here. Emptying the list leaves
// no dangling pointers, and a second call does nothing.
void Uci::clearOptions() {
    for (UciOption* o : options) delete o;
    options.clear();
}

int Uci::findOption(const std::string& name) const {
    for (size_t i = 0; i < options.size(); ++i)
        if (StringUtil::equalsIgnoreCase(options[i]->getName(), name)) return int(i);
    return -1;
}

void Uci::setOption() {
    std::string name;
    try {
        // "setoption name Move Overhead value 100" gives "Move Overhead" and "100". A button's
        // line, "setoption name Clear Hash", has no " value", so the name is the whole rest and
        // the value is empty.
        name = StringUtil::getMiddleString(line, "setoption name ", " value");
        const std::string value = StringUtil::getAfterString(line, "value ");
        // The option keeps the text as given; limits on numbers are applied below, where the
        // agent's fields are set.
        for (UciOption* o : options)
            if (StringUtil::equalsIgnoreCase(o->getName(), name)) o->setValue(value);
    } catch (const std::exception& e) {
        send(std::string("Exception(Uci): ") + e.what());
    }
    const int found = findOption(name);
    // An unknown name is ignored without a reply.
    if (found < 0) return;
    // The option's own name, whatever case the line gave it in.
    name = options[size_t(found)]->getName();
    const std::string& value = options[size_t(found)]->getValue();
    SearchAgent& agent = SearchAgent::getInstance();
    if (name == "Clear Hash") {
        agent.stopAndWait();
        // The agent has no table once deleteHashTables() has run, hence the check.
        if (TranspositionTable* t = agent.getHashTable()) t->clear();
    } else if (name == "Threads") {
        agent.threadCount = StringUtil::toInt(value);
    } else if (name == "Move Overhead") {
        agent.moveOverhead = std::clamp(StringUtil::toInt(value), 0, MAX_MOVE_OVERHEAD);
    } else if (name == "Ponder") {
        // Any text other than "true", in whatever case, switches the option off; the other check
        // options work the same way.
        agent.ponder = StringUtil::equalsIgnoreCase(value, "true");
    } else if (name == "UCI_Chess960") {
        agent.chess960 = StringUtil::equalsIgnoreCase(value, "true");
    } else if (name == "UCI_LimitStrength") {
        agent.limitStrength = StringUtil::equalsIgnoreCase(value, "true");
    } else if (name == "UCI_Elo") {
        agent.elo = std::clamp(StringUtil::toInt(value), STRENGTH_MIN_ELO, STRENGTH_MAX_ELO);
    } else if (name == "MultiPV") {
        // Text without a number reads as 0 and is raised to 1; 999 is lowered to 256.
        agent.multiPv = std::clamp(StringUtil::toInt(value), 1, MAX_MULTI_PV);
    } else if (name == "Hash") {
        // Resizing replaces the table with a new, empty one, so no search may still be using the
        // old one.
        agent.stopAndWait();
        agent.resizeHashTable(StringUtil::toInt(value));
    } else if (name == "SyzygyPath") {
        const tablebase::Found tables = agent.setTablebasePath(value);
        send("info string " + std::to_string(tables.files) + " tablebase files found, up to " +
             std::to_string(tables.pieces) + " pieces");
    } else if (name == "SyzygyProbeDepth") {
        agent.syzygyProbeDepth = std::clamp(StringUtil::toInt(value), 1, MAX_SYZYGY_PROBE_DEPTH);
    } else if (name == "Syzygy50MoveRule") {
        agent.syzygy50MoveRule = StringUtil::equalsIgnoreCase(value, "true");
    } else if (name == "SyzygyProbeLimit") {
        agent.syzygyProbeLimit = std::clamp(StringUtil::toInt(value), 0, MAX_SYZYGY_PIECES);
    } else if (name == "UCI_ShowWDL") {
        agent.showWdl = StringUtil::equalsIgnoreCase(value, "true");
    }
}

void Uci::test() {
    LineStream out;
    Board a;
    send("teste -----------------------------");
    // Copied before the moves are loaded, so b reports the untouched starting board while a
    // reports the position after them.
    Board b = a;
    a.loadMoves("c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 d1h5");
    Board c;
    c.loadMoves("e2e4 h7h6 d2d4 g7g6 b1c3 f7f6 d1g4 e7e6 g4g6");
    a.printTestReport(out);
    b.printTestReport(out);
    c.printTestReport(out);
    Board d;
    d.setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    d.printTestReport(out);
}

void Uci::bench() {
    SearchAgent::getInstance().stopAndWait();
    // A bare "bench" does not contain "bench " with its blank, so the depth text is empty, just as
    // main() passes it when the argument is missing.
    runBench(StringUtil::getAfterString(line, "bench "));
}

void Uci::perft() {
    SearchAgent::getInstance().stopAndWait();
    const std::string rest = StringUtil::getAfterString(line, "perft ");
    const size_t space = rest.find(' ');
    // "perft 5 <fen>" splits at the first blank after the depth, which keeps the FEN's own blanks.
    // For "perft 5" there is no such blank: the depth is the whole rest and the FEN is empty.
    runPerft(rest.substr(0, space), space == std::string::npos ? "" : rest.substr(space + 1));
}

int cpuCount() {
    // 0 when the system cannot tell.
    const unsigned n = std::thread::hardware_concurrency();
    if (n < 1) return 1;
    // 7 stays 7, while 8 and 16 both give 8, the upper end of the "Threads" range below.
    return n > 7 ? 8 : int(n);
}

// The list only describes the options, in the order uci() prints them; values reach the agent
// through setOption() alone. A default changed here therefore needs the same change in the agent's
// initial value. The caller takes over the objects, normally by way of setOptions() and
// clearOptions().
std::vector<UciOption*> makeDefaultOptions() {
    const std::string cpus = StringUtil::toString(cpuCount());
    const std::string elo = StringUtil::toString(STRENGTH_DEFAULT_ELO);
    std::vector<UciOption*> options = {
        new UciOption("Hash", SPIN, "128", "128", 1, MAX_HASH_MB, ""),
        new UciOption("Threads", SPIN, cpus, cpus, 1, 8, ""),
        new UciOption("Clear Hash", BUTTON, "", "", 0, 0, ""),
        new UciOption("Move Overhead", SPIN, "0", "0", 0, MAX_MOVE_OVERHEAD, ""),
        new UciOption("Ponder", CHECK, "false", "false"),
        new UciOption("MultiPV", SPIN, "1", "1", 1, MAX_MULTI_PV, ""),
        new UciOption("UCI_Chess960", CHECK, "false", "false"),
    };
    // A build without the tables' library declares none of their options.
    if (tablebase::available()) {
        options.push_back(new UciOption("SyzygyPath", STRING, "<empty>", "<empty>"));
        options.push_back(new UciOption("SyzygyProbeDepth", SPIN, "1", "1", 1, MAX_SYZYGY_PROBE_DEPTH, ""));
        options.push_back(new UciOption("Syzygy50MoveRule", CHECK, "true", "true"));
        options.push_back(new UciOption("SyzygyProbeLimit", SPIN, "7", "7", 0, MAX_SYZYGY_PIECES, ""));
    }
    options.push_back(new UciOption("UCI_ShowWDL", CHECK, "false", "false"));
    options.push_back(new UciOption("UCI_LimitStrength", CHECK, "false", "false"));
    options.push_back(new UciOption("UCI_Elo", SPIN, elo, elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO, ""));
    return options;
}
