// A static file server for the pages, on 127.0.0.1 only: build-web/ at /, and the replay corpus at
// /<episode>/replays/ for the tests. `node serve.mjs BUILD_WEB [PORT]` serves until stopped and prints
// the address of each page.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.qrp': 'application/octet-stream',
};

// Serves `root`, and `replays` (a folder) under /<episode>/replays/; resolves to the server.
export function serve(root, replays, port = 0) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    let file;
    const m = replays && url.match(/^\/[a-z0-9]+\/replays\/([^/]+)$/);
    if (m) file = path.join(replays, m[1]);
    else file = path.join(root, path.normalize(url).replace(/^(\.\.[/\\])+/, ''));
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        res.writeHead(301, { Location: url.replace(/\/?$/, '/') });
        res.end();
        return;
      }
      if (err) {
        res.writeHead(404);
        res.end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': st.size, 'Cache-Control': 'no-cache' });
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web';
  const server = await serve(root, null, Number(process.argv[3] || 0));
  const { port } = server.address();
  for (const episode of ['episode1', 'ruvo'])
    console.log(`${episode}: http://127.0.0.1:${port}/${episode}/`);
}
