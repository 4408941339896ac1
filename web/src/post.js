// Put after Emscripten's loader. On the thread that loaded this script (a page's Web
// Worker, or node's main thread), not in the runtime's own thread workers (Emscripten
// 3.1.69 loads this same script in them): every input line goes into the engine's queue,
// which its command loop reads on a thread of its own, so this thread never blocks.
// Lines that arrive before the runtime is ready wait here.
if (!ENVIRONMENT_IS_PTHREAD) {
  (function () {
    var waiting = [];
    var started = false;
    function deliver(line) {
      if (line === null) Module['ccall']('tessaryn_end_input', null, [], []);
      else Module['ccall']('tessaryn_input', null, ['string'], [line]);
    }
    // A line, or null for the end of input.
    function input(line) {
      if (started) deliver(line);
      else waiting.push(line);
    }
    function start() {
      started = true;
      waiting.forEach(deliver);
      waiting = [];
    }
    if (runtimeInitialized) start();
    else {
      var before = Module['onRuntimeInitialized'];
      Module['onRuntimeInitialized'] = function () {
        if (before) before();
        start();
      };
    }

    if (ENVIRONMENT_IS_NODE) {
      // Standard input and output, as the native engine has them.
      tessarynHost = {
        out: function (line) { process.stdout.write(line + '\n'); },
        err: function (line) { process.stderr.write(line + '\n'); },
      };
      // A client that has gone away (a closed pipe) ends the engine quietly.
      process.stdout.on('error', function () { process.exit(0); });
      var rest = '';
      process.stdin.setEncoding('utf8');
      process.stdin.on('data', function (chunk) {
        var lines = (rest + chunk).split('\n');
        rest = lines.pop();
        lines.forEach(input);
      });
      process.stdin.on('end', function () {
        if (rest) input(rest);
        rest = '';
        input(null);
      });
      Module['onExit'] = function () { process.stdin.destroy(); };
    } else if (ENVIRONMENT_IS_WORKER) {
      // A Web Worker: each message in is one line, each line out one message; "quit"
      // ends the worker.
      tessarynHost = {
        out: function (line) { postMessage(line); },
        err: function (line) { postMessage(line); },
      };
      self.onmessage = function (event) { input(String(event.data)); };
      Module['onExit'] = function () { self.close(); };
    }
  })();
}
