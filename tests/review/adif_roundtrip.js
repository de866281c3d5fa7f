// Reads an ADIF file with the independent parser adif-parser-ts and compares it with the
// expected header fields and records (every field of every record, nothing more, nothing less).
// Usage: node adif_roundtrip.js NPM_PREFIX FILE.adi EXPECTED.json; exit status 0 when equal.
'use strict';
const fs = require('fs');
const path = require('path');
const [prefix, adiPath, expectedPath] = process.argv.slice(2);
const { AdifParser } = require(path.join(prefix, 'node_modules', 'adif-parser-ts'));

const parsed = AdifParser.parseAdi(fs.readFileSync(adiPath, 'latin1'));
const expected = JSON.parse(fs.readFileSync(expectedPath, 'utf8'));
const faults = [];

for (const [field, value] of Object.entries(expected.header)) {
  const got = (parsed.header || {})[field];
  if (got !== value) faults.push(`header ${field}: got ${JSON.stringify(got)}, want ${JSON.stringify(value)}`);
}
const records = parsed.records || [];
if (records.length !== expected.records.length)
  faults.push(`${records.length} records, want ${expected.records.length}`);
expected.records.forEach((want, i) => {
  const got = records[i] || {};
  const names = new Set([...Object.keys(want), ...Object.keys(got)]);
  for (const name of names) {
    if (got[name] !== want[name])
      faults.push(`record ${i + 1} ${name}: got ${JSON.stringify(got[name])}, want ${JSON.stringify(want[name])}`);
  }
});
if (faults.length) {
  console.log(faults.join('\n'));
  process.exit(1);
}
console.log(`${records.length} records read back equal`);
