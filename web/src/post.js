// Put after Emscripten's loader. On the thread that loaded this script (a page's Web
// Worker, or node's main thread), not in the runtime's own thread workers (Emscripten
// 3.1.69 loads this same script in them): every input line goes into the engine's queue,
// which its command loop reads on a thread of its own, so this thread never blocks.
// Lines that arrive before the runtime is ready wait here.
if (!ENVIRONMENT_IS_PTHREAD) {
  (function () {
    var waiting = [];
    var started = false;
    // A line's bytes (without its end of line) into the queue, or null for the end of
    // input. The bytes go through the heap, not the stack: a line may be long.
    function deliver(bytes) {
      if (bytes === null) {
        Module['ccall']('tessaryn_end_input', null, [], []);
        return;
      }
      var at = Module['_malloc'](bytes.length + 1);
      if (!at) return;
      // The memory may have grown on another thread: a fresh view of it.
      new Uint8Array(wasmMemory.buffer).set(bytes, at);
      Module['ccall']('tessaryn_input', null, ['number', 'number'], [at, bytes.length]);
      Module['_free'](at);
    }
    function input(bytes) {
      if (started) deliver(bytes);
      else waiting.push(bytes);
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
      // Standard input and output, as the native engine has them: the input's bytes
      // split at each newline, as they are.
      var newline = Buffer.from('\n');
      tessarynHost = {
        write: function (bytes) { process.stdout.write(Buffer.concat([bytes, newline])); },
        out: function (line) { process.stdout.write(line + '\n'); },
        err: function (line) { process.stderr.write(line + '\n'); },
      };
      // A client that has gone away (a closed pipe) ends the engine quietly.
      process.stdout.on('error', function () { process.exit(0); });
      var pieces = [];  // the start of a line that has no newline yet
      process.stdin.on('data', function (chunk) {
        var from = 0;
        for (var newline; (newline = chunk.indexOf(10, from)) >= 0; from = newline + 1) {
          pieces.push(chunk.subarray(from, newline));
          input(Buffer.concat(pieces));
          pieces = [];
        }
        if (from < chunk.length) pieces.push(chunk.subarray(from));
      });
      process.stdin.on('end', function () {
        if (pieces.length) input(Buffer.concat(pieces));
        pieces = [];
        input(null);
      });
      Module['onExit'] = function () { process.stdin.destroy(); };
    } else if (ENVIRONMENT_IS_WORKER) {
      // A Web Worker: each message in is one line, each line out one message; "quit"
      // ends the worker.
      var decoder = new TextDecoder();
      tessarynHost = {
        write: function (bytes) { postMessage(decoder.decode(bytes)); },
        out: function (line) { postMessage(line); },
        err: function (line) { postMessage(line); },
      };
      var encoder = new TextEncoder();
      self.onmessage = function (event) { input(encoder.encode(String(event.data))); };
      Module['onExit'] = function () { self.close(); };
    }
  })();
}
