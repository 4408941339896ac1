#!/usr/bin/env node
// The WebAssembly engine under node: UCI on standard input and output, and the
// command-line modes ("tessaryn bench", "tessaryn perft 5") as the native engine has them.
require('../tessaryn.js');
