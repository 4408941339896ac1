// The page's service worker: every answer from the page's own origin gets the two
// cross-origin isolation headers (for hosts that send none), and every file the page
// needs is kept, so that it also opens offline. The build fills in the file list and the
// version.
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = `tessaryn-page-${VERSION}`;

self.addEventListener('install', event => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then(cache => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', event => {
  event.waitUntil(
    caches
      .keys()
      .then(keys => Promise.all(keys.filter(k => k.startsWith('tessaryn-page-') && k !== CACHE).map(k => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

function isolated(response) {
  if (response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// The network first, so that a new version is seen at once; the kept copy when the
// network fails.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      try {
        const response = await fetch(request);
        if (response.ok) await cache.put(request, response.clone());
        return isolated(response);
      } catch (error) {
        const kept = (await cache.match(request, { ignoreSearch: true })) || (request.mode === 'navigate' && (await cache.match('./')));
        if (kept) return isolated(kept);
        throw error;
      }
    })(),
  );
});
