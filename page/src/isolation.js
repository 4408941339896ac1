// The engine runs on WebAssembly threads, which a browser gives only to a cross-origin
// isolated page. The page's service worker adds the two headers where the host sets
// none (and keeps the page for offline use): on the first visit the page reloads once
// under it.

function threadsWork() {
  try {
    const memory = new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true });
    return memory.buffer instanceof SharedArrayBuffer;
  } catch {
    return false;
  }
}

async function registerWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return undefined;
  try {
    return await navigator.serviceWorker.register('sw.js');
  } catch {
    return undefined;
  }
}

// Resolves with a sentence for the person when the engine cannot run here, else
// undefined.
export async function isolationProblem() {
  if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which the engine is written in. A current Chrome, Edge, Firefox or Safari can.';
  const registration = await registerWorker();
  if (!window.crossOriginIsolated) {
    const tried = sessionStorage.getItem('tessaryn-reloaded');
    if (registration && !tried) {
      sessionStorage.setItem('tessaryn-reloaded', '1');
      await navigator.serviceWorker.ready;
      location.reload();
      return new Promise(() => {});
    }
    return (
      'The engine cannot run here: this page is not cross-origin isolated, so the browser gives it no WebAssembly threads. ' +
      'The server must send the headers "Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp" ' +
      '(scripts/web.sh does), or the page must be opened over https or from localhost so that its service worker can add them.'
    );
  }
  sessionStorage.removeItem('tessaryn-reloaded');
  if (typeof SharedArrayBuffer === 'undefined' || !threadsWork()) return 'This browser has no WebAssembly threads (shared memory), which the engine needs. A current Chrome, Edge, Firefox or Safari has them.';
  return undefined;
}
