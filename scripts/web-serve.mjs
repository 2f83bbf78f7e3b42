// Serves a directory (build/web by default) on 127.0.0.1, a secure context where service workers are
// allowed, with the types a browser needs (application/wasm for the WebAssembly). Used by ./play web and
// by the browser tests, which also stop it to show the service worker at work.
// Usage: node scripts/web-serve.mjs [--port N] [DIR]   (default port 8080)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json',
};

// Serves `dir` at `port` (0: a free one). Resolves to { url, stop }; stop() closes the server and every
// open connection.
export async function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve, reject) => { server.once('error', reject); server.listen(port, '127.0.0.1', resolve); });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => { for (const s of sockets) s.destroy(); server.close(resolve); }),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8080, dir = path.join(path.dirname(fileURLToPath(import.meta.url)), '../build/web');
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') {
      port = Number(args[++i]);
      if (!Number.isInteger(port) || port < 1 || port > 65535) {
        console.error('web-serve: --port needs a port number (1 to 65535)');
        process.exit(2);
      }
    } else dir = args[i];
  }
  try {
    const { url } = await serve(dir, port);
    console.log(`Floorclaim is served at ${url} (Ctrl+C stops)`);
  } catch (e) {
    console.error(`web-serve: cannot serve on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  }
}
