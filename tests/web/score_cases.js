// Runs the page's reckoning (web/score.js, the first argument) on cases the tests give:
//   messages CALL FILE   each line "TOPIC PAYLOAD" in hex ("-" for an empty payload): prints
//                        the verdict, the topic's station and key, clear, and the ten fields
//   bands TEXT...        the band and mode of each band text
//   tally FILE           lines "live|stored TOPIC PAYLOAD" (hex), "refill", "forget",
//                        "settings QUERY" (first) and "summary NOW": prints the summaries
'use strict';

const fs = require('fs');
const S = require(process.argv[2]);
const [mode, ...args] = process.argv.slice(3);

const hex = (h) => (h === '-' ? new Uint8Array(0) : Uint8Array.from(Buffer.from(h, 'hex')));
const lines = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((l) => l !== '');
const out = [];

if (mode === 'messages') {
  const [call, file] = args;
  for (const line of lines(file)) {
    const [t, p] = line.split(' ');
    const m = S.parseMessage(Buffer.from(t, 'hex').toString('utf8'), hex(p), call);
    const fields = m.contact ? ['call', 'sect', 'time', 'day', 'exch', 'freq', 'band', 'oper',
      'mark', 'mode'].map((k) => m.contact[k]) : [];
    out.push([m.why, m.station || '', m.key || '', m.clear ? 1 : 0, ...fields].join('\t'));
  }
} else if (mode === 'bands') {
  for (const text of args) {
    const r = S.bandAndMode(text);
    out.push(r.band + '\t' + (r.mode || '-'));
  }
} else if (mode === 'tally') {
  let tally = null;
  for (const line of lines(args[0])) {
    const [op, a, b] = line.split(' ');
    if (op === 'settings') {
      tally = new S.Tally(S.readSettings(Buffer.from(a, 'hex').toString('utf8')).settings);
    } else if (op === 'live' || op === 'stored') {
      tally.apply(Buffer.from(a, 'hex').toString('utf8'), hex(b), op === 'live', 0);
    } else if (op === 'refill') {
      tally.startRefill();
    } else if (op === 'forget') {
      tally.forgetUnseen();
    } else if (op === 'summary') {
      const s = tally.summary(Number(a));
      out.push(['summary', s.contacts, s.points, s.dupes, s.score, s.rate, s.dropped].join(' '));
      for (const x of s.bands) out.push(['band', x.band, x.CW, x.PH, x.DG, x.total].join(' '));
      for (const x of s.stations) out.push(['station', x.name, x.contacts, x.points].join(' '));
      for (const x of s.chart) out.push(['hour', new Date(x.hour).toISOString(), x.contacts].join(' '));
      for (const x of s.last) out.push(['last', x.call, x.band, x.mode, x.station].join(' '));
    }
  }
}
process.stdout.write(out.map((l) => l + '\n').join(''));
