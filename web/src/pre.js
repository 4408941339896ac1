// Put before Emscripten's loader. Every output line goes to the host that post.js sets
// up on the thread that hosts the engine (a Web Worker posts it, node writes it): the
// engine's lines as bytes through tessarynWrite(), what the runtime itself writes (the
// standard error) as text. And under node the engine's code is read from the file
// beside this script, because the loader of Emscripten 3.1.6 would hand node's fetch()
// a file path.
var tessarynHost = null;
// The engine's output line at `at` in its memory, `length` bytes without the end of line.
function tessarynWrite(at, length) {
  // A copy, from a fresh view: the memory may have grown on another thread.
  var bytes = new Uint8Array(wasmMemory.buffer, at, length).slice();
  if (tessarynHost) tessarynHost.write(bytes);
  else console.log(new TextDecoder().decode(bytes));
}
Module['print'] = function (line) {
  if (tessarynHost) tessarynHost.out(line);
  else console.log(line);
};
Module['printErr'] = function (line) {
  if (tessarynHost) tessarynHost.err(line);
  else console.error(line);
};
if (typeof process == 'object' && typeof require == 'function' && require('worker_threads').isMainThread) {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'tessaryn.wasm'));
}
// A Web Worker of a page that is not cross-origin isolated has no shared memory, and the
// engine's threads cannot start: it says why, as the one line it writes.
if (typeof importScripts == 'function' && self.crossOriginIsolated === false) {
  postMessage('info string Tessaryn needs a cross-origin isolated page: serve it with ' +
    'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp');
}
