// What the browser tests share: a static server for build/web that can be stopped (to show the service
// worker at work), a phone's browser context, touches through the DevTools protocol, the game's status
// object, and a PNG reader for screenshots.
//
// Assumptions: playwright-core is installed under build/web-test (tests/web/run.sh does it) and drives
// Debian's /usr/bin/chromium; the game publishes window.floorclaimStatus after every frame
// (src/app/web_main.cpp).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(root, 'build/web-test/'));
export const { chromium } = require('playwright-core');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.json': 'application/json',
};

// Serves `dir` on 127.0.0.1 (a secure context, so service workers are allowed) at a free port unless one
// is given. stop() closes the server and every open connection.
export async function serve(dir, port = 0) {
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let file = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (file.endsWith('/')) file += 'index.html';
    const full = path.join(dir, path.normalize(file));
    if (!full.startsWith(dir) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(full)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    fs.createReadStream(full).pipe(res);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => { for (const s of sockets) s.destroy(); server.close(resolve); }),
  };
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
}

export function status(page) {
  return page.evaluate(() => window.floorclaimStatus || null);
}

// Waits until the status object satisfies `test` (a function of the status, run in the page).
export async function until(page, test, what, timeout = 20000) {
  try {
    await page.waitForFunction(`(() => { const s = window.floorclaimStatus; return !!s && (${test})(s); })()`, null,
      { timeout, polling: 30 });
  } catch (e) {
    throw new Error(`timed out waiting for ${what}; status: ${JSON.stringify(await status(page))}`);
  }
  return status(page);
}

// One finger through the DevTools protocol, so the page sees touchstart / touchmove / touchend.
export async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (x, y) => send('touchStart', [{ x, y }]),
    move: (x, y) => send('touchMove', [{ x, y }]),
    up: () => send('touchEnd', []),
    async tap(x, y) { await send('touchStart', [{ x, y }]); await page.waitForTimeout(60); await send('touchEnd', []); },
  };
}

// Reads a PNG (8-bit RGB or RGBA, not interlaced, as Chromium's screenshots are) into { width, height, rgba }.
export function readPng(buffer) {
  let offset = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); colourType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colourType !== 2 && colourType !== 6)) throw new Error('unsupported PNG');
    } else if (type === 'IDAT') idat.push(data);
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3, stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      pixels[y * stride + i] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i) for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = pixels[i * channels + k];
  return { width, height, rgba };
}

// Distinct colours (each channel in steps of 16) among the pixels of a rectangle given in fractions.
export function colours(image, x0 = 0, y0 = 0, x1 = 1, y1 = 1) {
  const seen = new Set();
  for (let y = Math.floor(y0 * image.height); y < Math.floor(y1 * image.height); y += 2)
    for (let x = Math.floor(x0 * image.width); x < Math.floor(x1 * image.width); x += 2) {
      const i = (y * image.width + x) * 4;
      seen.add(((image.rgba[i] >> 4) << 8) | ((image.rgba[i + 1] >> 4) << 4) | (image.rgba[i + 2] >> 4));
    }
  return seen.size;
}

export const buildDir = path.join(root, 'build/web');
