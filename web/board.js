// The scoreboard page: reads its settings from the address, connects to the group's broker
// over MQTT on WebSockets as a read-only user, takes in the stations' stored and live contact
// messages, and draws the figures and tables (at most ten times a second).
(function () {
  'use strict';

  const S = window.PellowScore;
  const kSettleMs = 2000; // this long without a stored message: the broker has sent them all
  const kRedrawMs = 100;

  const $ = (id) => document.getElementById(id);
  const fmt = new Intl.NumberFormat('en-US');

  function setState(text, cls) {
    const el = $('link-state');
    el.textContent = text;
    el.className = 'link-state ' + cls;
  }

  function showProblems(list) {
    const ul = $('problems');
    ul.replaceChildren(...list.map((p) => {
      const li = document.createElement('li');
      li.textContent = p;
      return li;
    }));
    ul.hidden = list.length === 0;
  }

  function cell(tag, text, cls) {
    const el = document.createElement(tag);
    el.textContent = text;
    if (cls) el.className = cls;
    return el;
  }

  function row(cells) {
    const tr = document.createElement('tr');
    for (const c of cells) tr.append(c);
    return tr;
  }

  function two(n) {
    return String(n).padStart(2, '0');
  }
  function utcClock(ms) {
    const d = new Date(ms);
    return two(d.getUTCHours()) + ':' + two(d.getUTCMinutes());
  }
  function utcDayClock(ms) {
    return ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'][new Date(ms).getUTCDay()] + ' ' +
      utcClock(ms);
  }

  function heardText(lastHeard, now) {
    if (Number.isNaN(lastHeard)) return ['not since this page opened', 'unheard'];
    const s = Math.max(0, Math.round((now - lastHeard) / 1000));
    const cls = s < 300 ? 'heard' : s < 3600 ? 'quiet' : 'unheard';
    if (s < 10) return ['just now', cls];
    if (s < 60) return [s + ' s ago', cls];
    if (s < 3600) return [Math.floor(s / 60) + ' min ago', cls];
    return [Math.floor(s / 3600) + ' h ' + Math.floor((s % 3600) / 60) + ' min ago', cls];
  }

  function modeSettingText(settings) {
    const parts = Object.keys(settings.stationModes).sort()
      .map((name) => name + ': ' + S.kModeNames[settings.stationModes[name]]);
    return 'default mode ' + S.kModeNames[settings.mode] +
      (parts.length ? ' (' + parts.join(', ') + ')' : '');
  }

  function draw(tally) {
    const now = Date.now();
    const sum = tally.summary(now);
    const st = tally.settings;
    $('score').textContent = fmt.format(sum.score);
    $('score-sum').textContent = fmt.format(sum.points) + ' QSO points \u00d7 ' + st.mult +
      ' + ' + fmt.format(st.bonus) + ' bonus';
    $('contacts').textContent = fmt.format(sum.contacts);
    $('dupes').textContent = sum.dupes ? fmt.format(sum.dupes) +
      ' worked twice in the group (no points)' : 'no dupes in the group';
    $('points').textContent = fmt.format(sum.points);
    $('rate').textContent = fmt.format(sum.rate);
    $('station-count').textContent = fmt.format(sum.stations.length);

    const total = { CW: 0, PH: 0, DG: 0, total: 0 };
    $('bands').tBodies[0].replaceChildren(...sum.bands.map((b) => {
      for (const k of Object.keys(total)) total[k] += b[k];
      const tr = row([cell('th', b.band), cell('td', fmt.format(b.CW)),
        cell('td', fmt.format(b.PH)), cell('td', fmt.format(b.DG)),
        cell('td', fmt.format(b.total))]);
      tr.dataset.band = b.band;
      return tr;
    }));
    const foot = $('bands').tFoot.rows[0].cells;
    ['CW', 'PH', 'DG', 'total'].forEach((k, i) => { foot[i + 1].textContent = fmt.format(total[k]); });

    $('stations').tBodies[0].replaceChildren(...sum.stations.map((s) => {
      const [heard, cls] = heardText(s.lastHeard, now);
      const name = cell('th', s.name);
      name.prepend(cell('span', '', 'dot ' + cls));
      const tr = row([name, cell('td', fmt.format(s.contacts)), cell('td', fmt.format(s.points)),
        cell('td', Number.isNaN(s.lastStamp) ? '' : utcDayClock(s.lastStamp)),
        cell('td', heard, cls)]);
      tr.dataset.station = s.name;
      return tr;
    }));

    const most = Math.max(1, ...sum.chart.map((h) => h.contacts));
    $('chart').replaceChildren(...sum.chart.map((h) => {
      const bar = document.createElement('div');
      bar.className = 'bar';
      bar.dataset.hour = new Date(h.hour).toISOString().slice(0, 13);
      bar.title = utcDayClock(h.hour) + ' UTC: ' + h.contacts + ' contacts';
      const fill = cell('div', '', 'fill');
      fill.style.height = (100 * h.contacts / most) + '%';
      bar.append(cell('span', fmt.format(h.contacts), 'count'), fill,
        cell('span', two(new Date(h.hour).getUTCHours()), 'hour'));
      return bar;
    }));

    $('last').tBodies[0].replaceChildren(...sum.last.map((c) => row([
      cell('td', utcClock(c.stamp)), cell('td', c.call, 'call'), cell('td', c.exch),
      cell('td', c.sect), cell('td', c.band), cell('td', S.kModeNames[c.mode]),
      cell('td', c.station), cell('td', c.oper),
    ])));
    $('dropped').textContent = sum.dropped ? fmt.format(sum.dropped) +
      ' messages dropped (damaged or not of this group)' : '';
  }

  function start() {
    const { settings, problems } = S.readSettings(location.search);
    showProblems(problems);
    if (!settings.call || !settings.password) {
      $('login').hidden = false;
      const form = $('login').querySelector('form');
      if (settings.call) form.elements.call.value = settings.call;
      setState('settings needed', 'off');
      return;
    }
    if (typeof window.mqtt === 'undefined') {
      showProblems(problems.concat(['The MQTT client (mqtt.min.js) is missing beside this ' +
        'page: make the page\'s directory with "./pellow web" and copy all of it.']));
      setState('cannot connect', 'bad');
      return;
    }
    let url = settings.broker;
    if (!url) {
      if (!location.host) {
        showProblems(problems.concat(['Opened as a file: give the broker as ' +
          'broker=ws://HOST:8080 in the address, or open the page from the broker.']));
        setState('cannot connect', 'bad');
        return;
      }
      url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/mqtt';
    }

    $('group-call').textContent = settings.call;
    document.title = 'Field Day ' + settings.call;
    $('settings-line').textContent = 'Power multiplier \u00d7' + settings.mult + ' \u00b7 bonus ' +
      fmt.format(settings.bonus) + ' points \u00b7 ' + modeSettingText(settings) +
      ' \u00b7 set in the address: mult=, bonus=, mode=';
    $('board').hidden = false;

    const tally = new S.Tally(settings);
    let redraw = null;
    let settle = null;
    let drawn = 0;
    // A change is drawn at once, or kRedrawMs after the drawing before.
    const later = () => {
      if (redraw) return;
      redraw = setTimeout(() => {
        redraw = null;
        drawn = Date.now();
        draw(tally);
      }, Math.max(0, drawn + kRedrawMs - Date.now()));
    };
    const settled = () => {
      clearTimeout(settle);
      settle = setTimeout(() => { tally.forgetUnseen(); later(); }, kSettleMs);
    };
    draw(tally);
    setInterval(later, 10000); // the ages of "last heard" and the hour's rate move on

    setState('connecting to ' + url, 'off');
    const client = window.mqtt.connect(url, {
      username: settings.user,
      password: settings.password,
      clientId: 'pellow-board-' + Math.random().toString(16).slice(2, 10),
      protocolVersion: 4,
      clean: true,
      keepalive: 30,
      reconnectPeriod: 2000,
      connectTimeout: 8000,
    });
    client.on('connect', () => {
      setState('connected', 'on');
      tally.startRefill();
      client.subscribe('pellow/fd/' + S.topicCall(settings.call) + '/+/+', { qos: 0 },
        (err, granted) => {
          if (err || !granted || !granted.length || granted[0].qos === 128) {
            setState('the broker refuses this user the group\'s contacts', 'bad');
            return;
          }
          settled();
        });
    });
    client.on('message', (topic, payload, packet) => {
      tally.apply(topic, payload, !packet.retain, Date.now());
      if (packet.retain) settled();
      later();
    });
    client.on('reconnect', () => setState('not connected: trying again', 'off'));
    client.on('close', () => {
      if ($('link-state').className.indexOf('bad') < 0) setState('not connected', 'off');
    });
    client.on('error', (err) => {
      const code = err && err.code;
      if (code === 4 || code === 5) {
        setState('refused by the broker: wrong user name or password', 'bad');
      } else {
        setState('not connected: ' + (err && err.message ? err.message : 'error'), 'off');
      }
    });
  }

  start();
})();
