// The web player's figures for docs/benchmarks.md, measured in the same headless phone context as the
// browser tests (Debian's Chromium, 390 x 844 CSS pixels at devicePixelRatio 3, touch) over loopback:
//   - transfer size: each file of build/web gzipped at level 9 (what a server sending gzip would send), and the
//     sum of the game's own four (html + js + wasm + data);
//   - navigation to the first game frame drawn (performance.now() when the game tells the page, which counts
//     from the navigation's start), in fresh browser contexts (nothing cached), median and worst of RUNS;
//   - frames a second with the autopilot playing, on the default level and on the packed 10 x 10 and 250 x 250
//     boards, counted over SECONDS of wall time after a second of warming up.
// Usage: node scripts/web-bench.mjs [RUNS=5] [SECONDS=5]   (after scripts/web-build.sh and tests/web/run.sh
// have installed what it needs)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { buildDir, launch, phone, serve, until } from '../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 5), seconds = Number(process.argv[3] || 5);
const own = ['index.html', 'floorclaim.js', 'floorclaim.wasm', 'floorclaim.data'];
let sum = 0;
console.log('transfer size (gzip -9):');
for (const name of [...own, 'sw.js', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png']) {
  const bytes = fs.readFileSync(path.join(buildDir, name));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  if (own.includes(name)) sum += packed;
  console.log(`  ${name.padEnd(22)} ${String(bytes.length).padStart(9)} bytes  ${String(packed).padStart(9)} gzip`);
}
console.log(`  html + js + wasm + data: ${(sum / 1024).toFixed(0)} KiB gzip (${(sum / 1e6).toFixed(3)} MB)`);

const server = await serve(buildDir);
const browser = await launch();
console.log(`Chromium ${browser.version()}, ${phone.viewport.width} x ${phone.viewport.height} at ${phone.deviceScaleFactor}x`);
const firsts = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(server.url);
  await until(page, (s) => s.frame >= 1, 'the first frame');
  firsts.push(await page.evaluate(() => window.floorclaimPage.firstFrameMs));
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`navigation -> first game frame: median ${firsts[Math.floor(runs / 2)].toFixed(0)} ms, ` +
  `worst ${firsts[runs - 1].toFixed(0)} ms (${runs} fresh contexts: ${firsts.map((t) => t.toFixed(0)).join(', ')})`);

for (const [label, query] of [['default level (First steps, 6 x 6)', '?autopilot=1'],
  ['10 x 10 board (100 tiles)', '?levels=bench-small&autopilot=1'],
  ['250 x 250 board (62,500 tiles)', '?levels=bench&autopilot=1']]) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(server.url + query);
  await until(page, (s) => s.frame >= 2, 'frames', null, 60000);
  await page.waitForTimeout(1000);
  const read = () => page.evaluate(() => [window.floorclaimStatus.frame, performance.now()]);
  const [f0, t0] = await read();
  await page.waitForTimeout(seconds * 1000);
  const [f1, t1] = await read();
  console.log(`frames a second, ${label}: ${((f1 - f0) / ((t1 - t0) / 1000)).toFixed(1)} ` +
    `(${f1 - f0} frames in ${((t1 - t0) / 1000).toFixed(1)} s)`);
  await context.close();
}
await browser.close();
await server.stop();
