// The scoreboard's reckoning, apart from the page: the strict check of a contact message as the
// stations check it, the band and mode a contact's band text gives, and the group's tally
// (contacts, points, score, rates, the tables) kept up to date as contacts come and go.
// Loaded by the page as a plain script (window.PellowScore) and by node as a module.
(function (root) {
  'use strict';

  const kMaxPayloadBytes = 400;
  const kMaxTopicBytes = 96;
  const kTimeChars = 24;
  const kVersionLine = 'PFD 1';
  // The payload's fields in their order, with their widths. The last, the mode class the
  // contact was logged in, is left out of the payload when the contact keeps none.
  const kFields = [
    ['call', 12], ['sect', 25], ['time', 25], ['day', 25], ['exch', 3],
    ['freq', 8], ['band', 6], ['oper', 12], ['mark', 3], ['mode', 2],
  ];

  function printable(code) {
    return code >= 0x20 && code <= 0x7e;
  }

  function utf8Length(text) {
    let n = 0;
    for (const ch of text) {
      const c = ch.codePointAt(0);
      n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return n;
  }

  // The topic level of a call sign: blanks dropped, '/' written as '_'.
  function topicCall(call) {
    let out = '';
    for (const ch of String(call).replace(/[ \n\0]+$/, '')) {
      if (ch !== ' ') out += ch === '/' ? '_' : ch;
    }
    return out;
  }

  function stationNameValid(name) {
    return /^[A-Z0-9-]{1,8}$/.test(name);
  }

  function keyLevelValid(key) {
    if (key.length !== kTimeChars) return false;
    for (let i = 0; i < key.length; ++i) {
      const c = key.charCodeAt(i);
      if (!printable(c) || ' /+#'.includes(key[i])) return false;
    }
    return true;
  }

  function valueValid(field, v) {
    if (v.length > kFields[field][1]) return false;
    for (let i = 0; i < v.length; ++i) if (!printable(v.charCodeAt(i))) return false;
    if (v.endsWith(' ')) return false; // trailing blanks are never sent
    switch (kFields[field][0]) {
      case 'call':
        return /^[A-Z0-9/]+$/.test(v);
      case 'time':
        return v.length === kTimeChars;
      case 'day':
        return /^[01]{25}$/.test(v);
      case 'band':
        return v.length > 0;
      case 'mode':
        return v === 'CW' || v === 'PH' || v === 'DG';
      default:
        return true;
    }
  }

  // The station of a name check of the group `groupCall` (a station that connects claims its
  // name on pellow/fd/<CALL>/<STATION>/claim, and the holder of a name answers on .../inuse),
  // or '' when `topic` is no such topic. These carry no contact.
  function nameCheckStation(topic, groupCall) {
    const levels = topic.split('/');
    if (levels.length !== 5 || levels[0] !== 'pellow' || levels[1] !== 'fd') return '';
    if (levels[4] !== 'claim' && levels[4] !== 'inuse') return '';
    if (levels[2] !== topicCall(groupCall) || !stationNameValid(levels[3])) return '';
    return levels[3];
  }

  // Checks a message of the group `groupCall`: {why: 'none', station, key, clear, contact} or
  // {why: <reason>} with the reasons of the stations' own check ('too_long', 'bad_topic',
  // 'other_call', 'bad_version', 'bad_field', 'key_differs'). `payload` is the bytes.
  function parseMessage(topic, payload, groupCall) {
    const bytes = payload instanceof Uint8Array ? payload : new Uint8Array(payload || []);
    if (utf8Length(topic) > kMaxTopicBytes || bytes.length > kMaxPayloadBytes) {
      return { why: 'too_long' };
    }
    const levels = topic.split('/');
    if (levels.length !== 5 || levels[0] !== 'pellow' || levels[1] !== 'fd') {
      return { why: 'bad_topic' };
    }
    if (levels[2] !== topicCall(groupCall)) return { why: 'other_call' };
    if (!stationNameValid(levels[3]) || !keyLevelValid(levels[4])) return { why: 'bad_topic' };
    const station = levels[3];
    const key = levels[4];
    if (bytes.length === 0) return { why: 'none', station, key, clear: true };

    // Every byte is printable ASCII or a line end, so the bytes are the text.
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    let at = 0;
    function nextLine() {
      const end = text.indexOf('\n', at);
      if (end < 0) return null; // every line ends with LF
      const line = text.slice(at, end);
      at = end + 1;
      return line;
    }
    if (nextLine() !== kVersionLine) return { why: 'bad_version' };
    const contact = {};
    for (let i = 0; i < kFields.length; ++i) {
      const name = kFields[i][0];
      if (name === 'mode' && at === text.length) { // sent without a mode class
        contact.mode = '';
        break;
      }
      const line = nextLine();
      if (line === null || line.length <= name.length || !line.startsWith(name) ||
          line[name.length] !== '=') {
        return { why: 'bad_field' };
      }
      const value = line.slice(name.length + 1);
      if (!valueValid(i, value)) return { why: 'bad_field' };
      contact[name] = value;
    }
    if (at !== text.length) return { why: 'bad_field' };
    if (contact.time.replace(/ /g, '_') !== key) return { why: 'key_differs' };
    return { why: 'none', station, key, clear: false, contact };
  }

  // Modes: the words of a band text that name one, and the points of a contact in each.
  const kModeWords = {
    CW: 'CW',
    PH: 'PH', PHONE: 'PH', SSB: 'PH', USB: 'PH', LSB: 'PH', FM: 'PH', AM: 'PH',
    DG: 'DG', DIG: 'DG', DIGI: 'DG', DATA: 'DG', FT8: 'DG', FT4: 'DG', RTTY: 'DG', RY: 'DG',
    PSK: 'DG', PSK31: 'DG', JS8: 'DG', OLIVIA: 'DG', MFSK: 'DG', PKT: 'DG',
  };
  const kModePoints = { CW: 2, PH: 1, DG: 2 };
  const kModeNames = { CW: 'CW', PH: 'Phone', DG: 'Digital' };
  // Bands given in metres without their unit (a bare 432 is MHz and stays as typed).
  const kMetreBands = ['160', '80', '60', '40', '30', '20', '17', '15', '12', '10', '6', '4',
    '2', '1.25'];

  // A mode word of the settings or of a band text: 'CW', 'PH', 'DG' or null.
  function modeWord(word) {
    const w = String(word).toUpperCase();
    return Object.prototype.hasOwnProperty.call(kModeWords, w) ? kModeWords[w] : null;
  }

  // The band and the mode a band text names: "20CW", "40 SSB", "2M FM", "CW20", "70CM",
  // "15". {band, mode}: mode null when the text names none.
  function bandAndMode(bandText) {
    const t = String(bandText).toUpperCase().replace(/[ \-/]/g, '');
    const number = '(\\d+(?:\\.\\d+)?)(CM|MM|M)?';
    let m = new RegExp('^' + number + '([A-Z0-9]*)$').exec(t);
    if (m) {
      const band = m[1] + (m[2] === 'CM' || m[2] === 'MM' ? m[2].toLowerCase() : '');
      if (m[3] === '') return { band, mode: null };
      const mode = modeWord(m[3]);
      if (mode) return { band, mode };
      return { band: String(bandText).trim(), mode: null };
    }
    m = new RegExp('^([A-Z][A-Z0-9]*?)' + number + '$').exec(t);
    if (m && modeWord(m[1])) {
      return { band: m[2] + (m[3] === 'CM' || m[3] === 'MM' ? m[3].toLowerCase() : ''),
        mode: modeWord(m[1]) };
    }
    return { band: String(bandText).trim(), mode: null };
  }

  // The order of the band table: by frequency, the highest wavelength first; other texts last.
  function bandFrequency(band) {
    const m = /^(\d+(?:\.\d+)?)(cm|mm)?$/.exec(band);
    if (!m) return Infinity;
    const n = Number(m[1]);
    if (m[2] === 'cm') return 30000 / n;
    if (m[2] === 'mm') return 300000 / n;
    if (kMetreBands.includes(m[1])) return 300 / n;
    return n; // MHz as typed
  }
  function compareBands(a, b) {
    const fa = bandFrequency(a);
    const fb = bandFrequency(b);
    if (fa !== fb) return fa < fb ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }

  const kDays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  const kMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct',
    'Nov', 'Dec'];
  // The UTC moment of a contact's time stamp ("Sat Jun 27 18:04:11 2026") in milliseconds, or
  // NaN for a text the stations do not write.
  function stampTime(text) {
    const m = /^(\w{3}) (\w{3}) (\d\d) (\d\d):(\d\d):(\d\d) (\d{4})$/.exec(text);
    if (!m || !kDays.includes(m[1])) return NaN;
    const month = kMonths.indexOf(m[2]);
    const [day, hour, minute, second] = [m[3], m[4], m[5], m[6]].map(Number);
    if (month < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return NaN;
    return Date.UTC(Number(m[7]), month, day, hour, minute, second);
  }

  // The page's settings from its URL query: the group call, the broker login, the power
  // multiplier, the bonus points and the stations' default modes. {settings, problems}.
  function readSettings(query) {
    const q = new URLSearchParams(query);
    const problems = [];
    const s = {
      call: (q.get('call') || '').trim().toUpperCase(),
      user: q.get('user') || 'scoreboard',
      password: q.get('password') || '',
      broker: q.get('broker') || '',
      mult: 1,
      bonus: 0,
      mode: 'PH',
      stationModes: {},
    };
    if (s.call && !/^[A-Z0-9/]{1,12}$/.test(s.call)) {
      problems.push('call=' + s.call + ' is not a call sign');
      s.call = '';
    }
    const mult = q.get('mult');
    if (mult !== null && mult !== '') {
      if (/^\d{1,2}$/.test(mult) && Number(mult) >= 1) s.mult = Number(mult);
      else problems.push('mult= must be a whole number from 1 to 99 (the power multiplier)');
    }
    const bonus = q.get('bonus');
    if (bonus !== null && bonus !== '') {
      if (/^\d{1,6}$/.test(bonus)) s.bonus = Number(bonus);
      else problems.push('bonus= must be a whole number of points');
    }
    for (const part of (q.get('mode') || '').split(',')) {
      const p = part.trim();
      if (!p) continue;
      const colon = p.indexOf(':');
      const name = colon < 0 ? '' : p.slice(0, colon).toUpperCase();
      const mode = modeWord(colon < 0 ? p : p.slice(colon + 1));
      if (!mode || (colon >= 0 && !stationNameValid(name))) {
        problems.push('mode=' + p + ' is not MODE or STATION:MODE (CW, PH or DG)');
      } else if (colon < 0) {
        s.mode = mode;
      } else {
        s.stationModes[name] = mode;
      }
    }
    return { settings: s, problems };
  }

  function bump(map, key, by) {
    const n = (map.get(key) || 0) + by;
    if (n === 0) map.delete(key);
    else map.set(key, n);
  }

  const kHourMs = 3600 * 1000;
  const kMinuteMs = 60 * 1000;

  // The group's contacts and their sums, kept as contacts arrive, change and are cleared.
  class Tally {
    constructor(settings) {
      this.settings = settings;
      this.contacts = new Map(); // "STATION/KEY" -> entry
      this.worked = new Map(); // "CALL|band|mode" -> contacts of that call, band and mode
      this.cells = new Map(); // "band|mode" -> contacts
      this.perStation = new Map(); // station -> {contacts, points, lastStamp, lastHeard}
      this.perHour = new Map(); // UTC hour (ms) -> contacts
      this.perMinute = new Map(); // UTC minute (ms) -> contacts
      this.count = 0;
      this.points = 0;
      this.dupes = 0;
      this.dropped = 0;
      this.generation = 0;
    }

    stationModeOf(station) {
      return this.settings.stationModes[station] || this.settings.mode;
    }

    station(name) {
      let s = this.perStation.get(name);
      if (!s) {
        s = { name, contacts: 0, points: 0, lastHeard: NaN };
        this.perStation.set(name, s);
      }
      return s;
    }

    // Takes in one message as it arrived: `live` when the broker passed it on as it was sent
    // (not its stored copy), `now` the page's clock. False when the message was dropped.
    apply(topic, payload, live, now) {
      // A name check is a station connecting: heard of, nothing to count.
      const checking = nameCheckStation(topic, this.settings.call);
      if (checking) {
        const known = this.perStation.get(checking);
        if (known && live) known.lastHeard = now;
        return true;
      }
      const m = parseMessage(topic, payload, this.settings.call);
      if (m.why !== 'none') {
        ++this.dropped;
        return false;
      }
      const id = m.station + '/' + m.key;
      this.remove(id);
      const st = this.station(m.station);
      if (live) st.lastHeard = now;
      if (!m.clear) this.add(id, m.station, m.contact);
      return true;
    }

    add(id, station, c) {
      const bm = bandAndMode(c.band);
      // The band text's mode, else the class the station kept with the contact, else the
      // mode the settings give the station.
      const mode = bm.mode || c.mode || this.stationModeOf(station);
      const entry = {
        station, call: c.call, sect: c.sect, time: c.time, exch: c.exch, band: bm.band,
        bandText: c.band, mode, oper: c.oper, stamp: stampTime(c.time),
        workedKey: c.call + '|' + bm.band + '|' + mode,
        seen: this.generation,
      };
      this.contacts.set(id, entry);
      this.change(entry, 1);
    }

    remove(id) {
      const entry = this.contacts.get(id);
      if (!entry) return;
      this.contacts.delete(id);
      this.change(entry, -1);
    }

    // Adds (+1) or takes away (-1) a contact from every sum. A call worked on the same band and
    // mode by two stations of the group scores once: the second is a dupe.
    change(e, by) {
      const points = kModePoints[e.mode];
      const before = this.worked.get(e.workedKey) || 0;
      bump(this.worked, e.workedKey, by);
      const after = before + by;
      // The points stay while one contact of the call, band and mode remains.
      if (before === 0 && after === 1) this.points += points;
      else if (before === 1 && after === 0) this.points -= points;
      else this.dupes += by;
      this.count += by;
      bump(this.cells, e.band + '|' + e.mode, by);
      const st = this.station(e.station);
      st.contacts += by;
      st.points += by * points;
      if (!Number.isNaN(e.stamp)) {
        bump(this.perHour, Math.floor(e.stamp / kHourMs) * kHourMs, by);
        bump(this.perMinute, Math.floor(e.stamp / kMinuteMs) * kMinuteMs, by);
      }
    }

    // A new connection: what the broker sends now is the whole state; contacts not sent again
    // before forgetUnseen() are gone.
    startRefill() {
      this.generation = (this.generation || 0) + 1;
    }
    forgetUnseen() {
      for (const [id, e] of [...this.contacts]) if (e.seen !== this.generation) this.remove(id);
    }

    // Everything the page shows, at the page's clock `now`.
    summary(now) {
      let rate = 0;
      for (const [minute, n] of this.perMinute) if (minute + kMinuteMs > now - kHourMs) rate += n;
      const bands = new Map();
      for (const [cell, n] of this.cells) {
        const bar = cell.lastIndexOf('|');
        const band = cell.slice(0, bar);
        const mode = cell.slice(bar + 1);
        if (!bands.has(band)) bands.set(band, { band, CW: 0, PH: 0, DG: 0, total: 0 });
        bands.get(band)[mode] += n;
        bands.get(band).total += n;
      }
      const stations = [...this.perStation.values()].map((s) => ({ ...s, lastStamp: NaN }));
      const byName = new Map(stations.map((s) => [s.name, s]));
      const last = [];
      for (const e of this.contacts.values()) {
        const s = byName.get(e.station);
        if (Number.isNaN(e.stamp)) continue;
        if (!(s.lastStamp >= e.stamp)) s.lastStamp = e.stamp;
        // The ten newest, newest first.
        if (last.length === 10 && e.stamp <= last[9].stamp) continue;
        let i = last.length;
        while (i > 0 && last[i - 1].stamp < e.stamp) --i;
        last.splice(i, 0, e);
        if (last.length > 10) last.pop();
      }
      stations.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
      const hours = [...this.perHour.keys()].sort((a, b) => a - b);
      const chart = [];
      if (hours.length) {
        // Every hour from the first to the last contact, at most the last 30.
        const lastHour = hours[hours.length - 1];
        const firstHour = Math.max(hours[0], lastHour - 29 * kHourMs);
        for (let h = firstHour; h <= lastHour; h += kHourMs) {
          chart.push({ hour: h, contacts: this.perHour.get(h) || 0 });
        }
      }
      return {
        contacts: this.count,
        points: this.points,
        dupes: this.dupes,
        score: this.points * this.settings.mult + this.settings.bonus,
        rate,
        bands: [...bands.values()].sort((a, b) => compareBands(a.band, b.band)),
        stations,
        chart,
        last,
        dropped: this.dropped,
      };
    }
  }

  const api = {
    parseMessage, topicCall, bandAndMode, modeWord, stampTime, readSettings, compareBands,
    Tally, kModeNames, kModePoints,
  };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.PellowScore = api;
})(this);
