// Drives the scoreboard page in a headless Chromium for the tests and the benchmark: starts the
// browser with the flags given below, attaches to it over its DevTools protocol with
// playwright-core, and answers one command per line on standard input:
//   open URL      loads the page                          -> "ok" or "error TEXT"
//   snapshot      what the page shows, one item a line     -> lines, then "end"
//   memory        after a garbage collection, the page's JavaScript heap and the renderer's
//                 resident memory, KiB, and the time its scripts ran, ms
//                 -> "memory HEAP RENDERER SCRIPT"
//   quit          closes the browser and ends
// Arguments: NPM_DIR (where playwright-core is installed) CHROMIUM USER_DATA_DIR [--no-sandbox]
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');

const [npmDir, chromiumPath, userDataDir, ...extra] = process.argv.slice(2);
const { chromium } = require(path.join(npmDir, 'node_modules', 'playwright-core'));

function say(text) {
  process.stdout.write(text + '\n');
}

// Starts the browser and waits for the address of its DevTools endpoint.
function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + userDataDir, '--remote-debugging-port=0', ...extra, 'about:blank'];
  const child = spawn(chromiumPath, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('no DevTools address: ' + seen.slice(-400))),
      30000);
    child.stderr.on('data', (chunk) => {
      seen += chunk.toString();
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({ child, endpoint: m[1] });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('the browser ended (' + code + '): ' + seen.slice(-400)));
    });
  });
}

// What the page shows, read from its elements as a visitor sees them.
function readPage() {
  const text = (id) => (document.getElementById(id) || { textContent: '' }).textContent.trim();
  const cells = (tr) => [...tr.children].map((c) => c.textContent.trim());
  const out = [];
  const put = (...f) => out.push(f.join('\t'));
  put('state', text('link-state'));
  put('board', document.getElementById('board').hidden ? 'hidden' : 'shown');
  put('login', document.getElementById('login').hidden ? 'hidden' : 'shown');
  for (const li of document.querySelectorAll('#problems li')) put('problem', li.textContent);
  for (const id of ['score', 'score-sum', 'contacts', 'dupes', 'points', 'rate',
    'station-count', 'settings-line', 'dropped']) {
    put('figure', id, text(id));
  }
  for (const tr of document.querySelectorAll('#bands tbody tr')) put('band', ...cells(tr));
  for (const tr of document.querySelectorAll('#bands tfoot tr')) put('bands-total', ...cells(tr));
  for (const tr of document.querySelectorAll('#stations tbody tr')) put('station', ...cells(tr));
  for (const bar of document.querySelectorAll('#chart .bar')) {
    put('hour', bar.dataset.hour, bar.querySelector('.count').textContent,
      bar.querySelector('.fill').style.height);
  }
  for (const tr of document.querySelectorAll('#last tbody tr')) put('last', ...cells(tr));
  return out;
}

// The resident memory of the page's renderer process (the largest of the browser's renderers;
// the others are spare ones), from /proc.
function rendererKiB(browserPid) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  const walk = (pid) => {
    for (const c of children.get(pid) || []) {
      try {
        const cmd = fs.readFileSync('/proc/' + c + '/cmdline', 'utf8');
        if (cmd.includes('--type=renderer')) {
          const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync('/proc/' + c + '/status', 'utf8'));
          if (m) total = Math.max(total, Number(m[1]));
        }
      } catch (e) { /* gone meanwhile */ }
      walk(c);
    }
  };
  walk(browserPid);
  return total;
}

async function main() {
  const { child, endpoint } = await launch();
  const browser = await chromium.connectOverCDP(endpoint);
  const context = browser.contexts()[0] || await browser.newContext();
  const page = context.pages()[0] || await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  const console = [];
  page.on('console', (m) => console.push(m.type() + ': ' + m.text()));
  page.on('pageerror', (e) => console.push('error: ' + e.message));
  say('ready');

  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const [cmd, ...rest] = line.split(' ');
    try {
      if (cmd === 'open') {
        await page.goto(rest.join(' '), { waitUntil: 'load', timeout: 15000 });
        say('ok');
      } else if (cmd === 'snapshot') {
        for (const l of await page.evaluate(readPage)) say(l);
        for (const l of console.splice(0)) say('console\t' + l.replace(/[\t\n]/g, ' '));
        say('end');
      } else if (cmd === 'memory') {
        await session.send('HeapProfiler.collectGarbage');
        const { metrics } = await session.send('Performance.getMetrics');
        const metric = (name) => metrics.find((m) => m.name === name).value;
        say('memory ' + Math.round(metric('JSHeapUsedSize') / 1024) + ' ' +
          rendererKiB(child.pid) + ' ' + Math.round(metric('ScriptDuration') * 1000));
      } else if (cmd === 'quit') {
        break;
      } else {
        say('error unknown command ' + cmd);
      }
    } catch (e) {
      say('error ' + String(e.message || e).replace(/\n/g, ' '));
    }
  }
  await browser.close().catch(() => {});
  child.kill();
  process.exit(0);
}

main().catch((e) => {
  say('error ' + String(e.message || e).replace(/\n/g, ' '));
  process.exit(1);
});
