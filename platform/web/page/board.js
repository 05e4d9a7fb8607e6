// The shared board, when the page is served by one (GET api/board on its own
// origin says so): today's best dives under the game, the player's place,
// and after a daily dive the offer to send it. A dive sent while the board
// cannot be reached waits in this browser and goes when it can. An addition:
// nothing of it runs in Classic, and a page served without a board shows
// nothing of it. Loaded after page.js, before the game's script.
(function () {
  'use strict';
  var STORE = {
    board: 'fathomdrift-board',         // the board's own answer, once it gave one
    key: 'fathomdrift-board-key',       // X-Run-Key, made once
    name: 'fathomdrift-board-name',     // the name last sent with
    mine: 'fathomdrift-board-mine',     // {id: date} of the runs this browser listed
    queue: 'fathomdrift-board-queue',   // dives waiting to be sent
    seen: 'fathomdrift-board-seen',     // the newest daily run file already offered
  };
  // As the server bounds them.
  var NAME_MAX = 24, QUEUE_MAX = 20, TIMEOUT_MS = 15000;

  var panel = document.getElementById('board');
  var title = document.getElementById('board-title');
  var said = document.getElementById('board-said');
  var form = document.getElementById('board-send');
  var dive = document.getElementById('board-dive');
  var nameField = document.getElementById('board-name');
  var list = document.getElementById('board-list');
  var place = document.getElementById('board-place');

  function read(key, fallback) {
    try {
      var text = localStorage.getItem(key);
      return text === null ? fallback : JSON.parse(text);
    } catch (e) {
      return fallback;
    }
  }
  function write(key, value) {
    try { localStorage.setItem(key, JSON.stringify(value)); } catch (e) { /* no storage: kept for this visit */ }
  }

  var info = read(STORE.board, null);
  var reachable = false;
  var offered = null;       // {file, text, token} shown in the form
  var token = null;         // the start token of the dive under way
  var sending = false;

  function additionsOn() {
    return !!(Module.calledRun && Module._fd_additions && Module._fd_additions() === 1);
  }
  function stateName() {
    if (!(Module.calledRun && Module._fd_state && Module._fd_state_name)) return null;
    var state = Module._fd_state();
    return state < 0 ? null : Module.UTF8ToString(Module._fd_state_name(state));
  }

  // The run key: 32 random bytes as hex, made once from the browser's
  // own random source and kept with the player's other board data.
  function runKey() {
    var key = read(STORE.key, null);
    if (typeof key === 'string' && /^[0-9a-f]{64}$/.test(key)) return key;
    var bytes = new Uint8Array(32);
    crypto.getRandomValues(bytes);
    key = Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
    write(STORE.key, key);
    return key;
  }

  // One API call, never from the offline copy (the worker serves only the
  // page's own files), with a bounded wait. Resolves to {status, body} or
  // rejects when the board cannot be reached.
  function api(method, path, body, headers) {
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = abort ? setTimeout(function () { abort.abort(); }, TIMEOUT_MS) : 0;
    return fetch('api/' + path, { method: method, body: body, headers: headers || {}, cache: 'no-store',
                                  credentials: 'omit', signal: abort ? abort.signal : undefined })
      .then(function (response) {
        return response.text().then(function (text) {
          var parsed = null;
          try { parsed = JSON.parse(text); } catch (e) { /* not JSON */ }
          return { status: response.status, body: parsed };
        });
      })
      .finally(function () { clearTimeout(timer); });
  }

  function unreachable() {
    reachable = false;
    Module.fdBoardReachable = false;
  }

  function ordinal(n) {
    var tens = n % 100, ones = n % 10;
    var suffix = tens >= 11 && tens <= 13 ? 'th' : ones === 1 ? 'st' : ones === 2 ? 'nd' : ones === 3 ? 'rd' : 'th';
    return n + suffix;
  }
  function figures(run) {
    return run.points + ' points, ' + run.distance + ' m, ' + Number(run.time).toFixed(1) + ' s';
  }
  function say(text) {
    said.textContent = text;
    said.hidden = !text;
    Module.fdBoardSaid = text;
  }

  // Whether this origin serves a board: remembered, so that the page kept
  // offline still shows the board's panel and keeps dives for it.
  function discover() {
    if (!additionsOn()) return Promise.resolve(false);
    return api('GET', 'board').then(function (answer) {
      var body = answer.body;
      if (answer.status === 200 && body && body.board === 'fathomdrift') {
        info = { api: body.api, today: body.today, rules: body.rules };
        write(STORE.board, info);
        reachable = true;
        Module.fdBoardReachable = true;
        return true;
      }
      // This origin answers but serves no board (any more).
      if (answer.status === 404 || answer.status === 200) {
        info = null;
        try { localStorage.removeItem(STORE.board); } catch (e) { /* no storage */ }
      } else {
        unreachable();
      }
      return false;
    }, function () {
      unreachable();
      return false;
    });
  }

  function today() {
    return reachable && info && info.today ? info.today : new Date().toISOString().substring(0, 10);
  }

  // Today's board: the top 20 and the player's place (their newest run on it).
  function showBoard() {
    if (!reachable) return Promise.resolve();
    var date = today();
    var mine = read(STORE.mine, {});
    var ids = Object.keys(mine).filter(function (id) { return mine[id] === date; });
    var query = 'boards/daily/' + date + '?top=20' + (ids.length ? '&mine=' + encodeURIComponent(ids[ids.length - 1]) : '');
    return api('GET', query).then(function (answer) {
      var body = answer.body;
      if (answer.status !== 200 || !body || !Array.isArray(body.runs)) return;
      title.textContent = 'Today\u2019s board (' + body.date + '): ' + body.total + (body.total === 1 ? ' dive' : ' dives');
      while (list.firstChild) list.removeChild(list.firstChild);
      body.runs.forEach(function (run) {
        var row = document.createElement('li');
        row.value = run.rank;
        // Names are the players' own: text only, never markup.
        var who = document.createElement('span');
        who.className = 'who';
        who.textContent = run.name;
        var what = document.createElement('span');
        what.textContent = ' ' + figures(run) + (run.live ? '' : ' (sent later)');
        row.appendChild(who);
        row.appendChild(what);
        if (mine[run.id]) {
          row.classList.add('mine');
          row.appendChild(removeButton(run.id));
        }
        list.appendChild(row);
      });
      var own = body.mine;
      place.textContent = own ? 'Your place: ' + ordinal(own.rank) + ' of ' + body.total + ' (' + figures(own) + ')' : '';
      place.hidden = !own;
      Module.fdBoardShown = { date: body.date, total: body.total, names: body.runs.map(function (r) { return r.name; }),
                              place: own ? own.rank : null };
    }, unreachable);
  }

  // The player's own runs can be taken off the board with the run key.
  function removeButton(id) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Remove';
    button.setAttribute('aria-label', 'Remove your run from the board');
    button.addEventListener('click', function () {
      api('DELETE', 'runs/' + encodeURIComponent(id), undefined, { 'X-Run-Key': runKey() }).then(function (answer) {
        if (answer.status === 204 || answer.status === 404) {
          var mine = read(STORE.mine, {});
          delete mine[id];
          write(STORE.mine, mine);
          say('Your run was removed from the board.');
          showBoard();
        } else {
          say(answer.body && answer.body.error ? answer.body.error : 'The board did not remove the run.');
        }
      }, function () {
        unreachable();
        say('The board cannot be reached: try again when it can.');
      });
    });
    return button;
  }

  // Sends one dive; resolves to true when the board has answered for good
  // (listed or refused), false when it could not be reached (kept).
  function send(entry) {
    var headers = { 'Content-Type': 'text/plain; charset=us-ascii', 'X-Run-Key': runKey() };
    if (entry.token) headers['X-Start-Token'] = entry.token;
    return api('POST', 'runs?name=' + encodeURIComponent(entry.name || ''), entry.text, headers).then(function (answer) {
      var body = answer.body || {};
      if ((answer.status === 201 || answer.status === 200) && body.id) {
        reachable = true;
        var mine = read(STORE.mine, {});
        mine[body.id] = body.date;
        // A bound on what is kept: the newest hundred.
        var ids = Object.keys(mine);
        ids.slice(0, Math.max(0, ids.length - 100)).forEach(function (id) { delete mine[id]; });
        write(STORE.mine, mine);
        say('Your dive is ' + ordinal(body.rank) + ' of ' + body.total + ' on the board of ' + body.date + '.');
        return true;
      }
      // The board is there but busy: kept, sent again later.
      if (answer.status === 429 || answer.status >= 500) {
        say('The board is busy: your dive is kept and will be sent when it can.');
        return false;
      }
      say(body.error || 'The board did not take your dive (' + answer.status + ').');
      return true;
    }, function () {
      unreachable();
      say('The board cannot be reached: your dive is kept and will be sent when it can.');
      return false;
    });
  }

  function queue() {
    var kept = read(STORE.queue, []);
    return Array.isArray(kept) ? kept.filter(function (e) { return e && typeof e.text === 'string'; }) : [];
  }

  // The waiting dives, oldest first, while the board answers.
  function flush() {
    if (sending || !info || !additionsOn()) return Promise.resolve();
    var waiting = queue();
    if (!waiting.length) return showBoard();
    sending = true;
    var next = function () {
      var entry = queue()[0];
      if (!entry) return true;
      return send(entry).then(function (done) {
        if (!done) return false;
        write(STORE.queue, queue().filter(function (e) { return e.file !== entry.file; }));
        return next();
      });
    };
    return discover().then(function (found) {
      if (found) return next();
      say('The board cannot be reached: your dive is kept and will be sent when it can.');
      return false;
    })
      .then(function () { sending = false; return showBoard(); }, function () { sending = false; });
  }

  // The newest daily run file the game kept, and its text.
  function newestDaily() {
    var names;
    try {
      names = FS.readdir('/save/runs').filter(function (n) { return /^[0-9]{8}-[0-9]{6}-[0-9]{3}-daily-[0-9]{6}\.fdrun$/.test(n); });
    } catch (e) {
      return null;
    }
    if (!names.length) return null;
    names.sort();
    var file = names[names.length - 1];
    try {
      return { file: file, text: FS.readFile('/save/runs/' + file, { encoding: 'utf8' }) };
    } catch (e) {
      return null;
    }
  }

  function offer(run) {
    offered = run;
    var points = /-daily-([0-9]{6})\.fdrun$/.exec(run.file);
    dive.textContent = 'Your daily dive: ' + (points ? Number(points[1]) : 0) + ' points.';
    nameField.value = read(STORE.name, '') || '';
    form.hidden = false;
    say('');
  }

  form.addEventListener('submit', function (e) {
    e.preventDefault();
    if (!offered) return;
    var name = nameField.value.replace(/[\u0000-\u001f\u007f]/g, '').trim().substring(0, NAME_MAX);
    write(STORE.name, name);
    var entry = { file: offered.file, text: offered.text, name: name, token: offered.token || null };
    var waiting = queue().filter(function (e) { return e.file !== entry.file; });
    waiting.push(entry);
    write(STORE.queue, waiting.slice(-QUEUE_MAX));
    offered = null;
    form.hidden = true;
    say('Sending your dive…');
    flush().then(function () { Module.canvas.focus({ preventScroll: true }); });
  });

  // Typing a name is not playing: keys in the board's fields never reach
  // the game (its listeners are on the window, in the capture phase, and
  // registered after this one).
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (e.target && e.target.closest && e.target.closest('#board input')) e.stopImmediatePropagation();
    }, true);
  });
  // A tap on the card's list or buttons leaves the keys to the game.
  panel.addEventListener('click', function (e) {
    if (!e.target.closest('input')) Module.canvas.focus({ preventScroll: true });
  });

  // The game's states as they come: a daily dive begun asks for a start
  // token; one ended is offered.
  var lastState = null, diving = false;
  function follow() {
    var state = stateName();
    if (state === lastState || state === null) return;
    var before = lastState;
    lastState = state;
    // Never over the playfield in a run.
    panel.hidden = !additionsOn() || !info || state === 'Playing';
    if (!additionsOn() || !info) return;
    if (state === 'Playing' && before !== 'Paused' && Module._fd_daily() === 1) {
      diving = true;
      token = null;
      if (reachable) {
        api('POST', 'start?date=' + today()).then(function (answer) {
          if (answer.status === 200 && answer.body && typeof answer.body.token === 'string') token = answer.body.token;
        }, unreachable);
      }
    } else if (diving && (state === 'GameOver' || state === 'Menu')) {
      diving = false;
      var run = newestDaily();
      var seen = read(STORE.seen, '');
      if (run && run.file > seen) {
        write(STORE.seen, run.file);
        run.token = token;
        offer(run);
      }
      token = null;
    }
  }
  var pageFollow = Module.fdOnState;
  Module.fdOnState = function () {
    if (pageFollow) pageFollow();
    follow();
  };

  // Once the game runs (its settings say whether the additions are on):
  // is this a board? Then the board and whatever waited.
  var started = false;
  function start() {
    if (started || !Module.calledRun || !Module._fd_additions) return;
    started = true;
    if (!additionsOn()) return;
    // Dives kept before this page knew the board are not offered.
    if (read(STORE.seen, null) === null) {
      var newest = newestDaily();
      write(STORE.seen, newest ? newest.file : '');
    }
    discover().then(function () {
      lastState = null;
      follow();
      if (info && !reachable && queue().length)
        say('The board cannot be reached: your dive is kept and will be sent when it can.');
      return flush();
    });
  }
  var firstFrame = Module.onFirstFrame;
  Module.onFirstFrame = function (at) {
    if (firstFrame) firstFrame(at);
    start();
  };
  window.addEventListener('online', function () { flush(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') flush();
  });
})();
