// What the browser tests share: the static server of scripts/web-serve.mjs (stopped to show the service
// worker at work), a phone's browser context, touches through the DevTools protocol, the game's status
// object, and a PNG reader for screenshots.
//
// Assumptions: playwright-core is installed under build/web-test (tests/web/run.sh does it) and drives
// Debian's /usr/bin/chromium; the game publishes window.floorclaimStatus after every frame
// (src/app/web_main.cpp).
import { createRequire } from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(root, 'build/web-test/'));
export const { chromium } = require('playwright-core');

export { serve } from '../../scripts/web-serve.mjs';

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
}

export function status(page) {
  return page.evaluate(() => window.floorclaimStatus || null);
}

// Waits until the status object satisfies `test(status, arg)`, a function run in the page (so it sees only
// its arguments).
export async function until(page, test, what, arg = null, timeout = 20000) {
  try {
    await page.waitForFunction(({ src, arg }) => {
      const s = window.floorclaimStatus;
      return !!s && (0, eval)(`(${src})`)(s, arg);
    }, { src: test.toString(), arg }, { timeout, polling: 30 });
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
