// Put before Emscripten's loader. Every output line goes to the host that post.js sets
// up on the thread that runs the engine (a Web Worker posts it, node writes it); and under
// node the engine's code is read from the file beside this script, because the loader of
// Emscripten 3.1.6 would hand node's fetch() a file path.
var tessarynHost = null;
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
