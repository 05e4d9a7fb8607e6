// The page around the game: the canvas fitted to any screen, touch play, the
// status line, the loading picture, the offline copy and its update notice.
// Loaded before the game's script; Module is the shell's.
(function () {
  'use strict';
  var W = 1100, H = 750;
  // The band above the submarine's lane (status bar and waves), in game pixels.
  var BAND_TOP = 40, BAND_BOTTOM = 125;

  var canvas = Module.canvas;
  var loadingPicture = document.getElementById('loading');
  var stage = document.getElementById('stage');
  var under = document.getElementById('under');
  var statusLine = document.getElementById('status');
  var keysLine = document.getElementById('keys');
  var notice = document.getElementById('notice');
  var system = document.getElementById('system');
  var actions = document.getElementById('actions');
  var stickRing = document.getElementById('stick');
  var knob = document.getElementById('knob');
  var fullscreen = document.getElementById('fullscreen');
  var safeProbe = document.getElementById('safe');
  var exportLink = document.getElementById('export');
  var bigBar = document.getElementById('bar');
  // The least height in CSS pixels of the status bar's texts.
  var MIN_TEXT = 11;
  var barWanted = false;
  var buttons = Array.prototype.slice.call(document.querySelectorAll('button[data-action]'));

  var running = function () { return !!(Module.calledRun && Module._fd_state); };
  // The game's names of its states and actions, by number, as its tables
  // give them, and the label of the key each action is bound to now: the
  // page spells neither numbers nor keys of its own.
  var names = null;
  function gameNames() {
    if (!names && running()) {
      var list = function (count, name) {
        var out = [];
        for (var i = 0; i < count(); ++i) out.push(Module.UTF8ToString(name(i)));
        return out;
      };
      names = { states: list(Module._fd_state_count, Module._fd_state_name),
                actions: list(Module._fd_action_count, Module._fd_action_name) };
    }
    return names;
  }
  function actionNumber(name) { return gameNames() ? names.actions.indexOf(name) : -1; }
  function keyOf(name) {
    var action = actionNumber(name);
    return action < 0 ? '' : Module.UTF8ToString(Module._fd_key_label(action));
  }
  // The state's name, or null while no game runs.
  var gameState = function () {
    var state = running() ? Module._fd_state() : -1;
    return state >= 0 && gameNames() ? names.states[state] : null;
  };

  // ---- What touch sends: every touch input goes through these two, as
  // the game's actions (by number) and a steering vector in thousandths.
  // (Module.fdSteer, the last vector sent, is what the tests read.)
  function fdSendAction(index, down) {
    if (running() && index >= 0) Module._fd_action(index, down ? 1 : 0);
  }
  // A finger resting near where it landed does not steer: a dead zone of a
  // fifth of the stick's reach, the rest scaled to the whole range.
  var DEAD = 200;
  function outsideDeadZone(v) {
    var m = Math.abs(v);
    return m <= DEAD ? 0 : Math.sign(v) * Math.round((m - DEAD) * 1000 / (1000 - DEAD));
  }
  function fdSendSteer(x, y) {
    if (running()) Module._fd_steer(outsideDeadZone(x), outsideDeadZone(y));
    Module.fdSteer = [x, y];
  }
  window.fdSendAction = fdSendAction;
  window.fdSendSteer = fdSendSteer;
  // Sound may start only inside a gesture.
  function gesture() {
    if (running()) Module._fd_touch_gesture();
  }

  // ---- Touch devices get the controls.
  var touch = false;
  function useTouch() {
    if (touch) return;
    touch = true;
    document.body.classList.add('touch');
    lastState = null;
    tellTouch();
    layout();
    if (Module.fdOnState) Module.fdOnState();
  }
  // The panels speak of taps once the game runs on a touch device.
  var toldTouch = false;
  function tellTouch() {
    if (!touch || toldTouch || !running() || !Module._fd_touch_words) return;
    toldTouch = true;
    Module._fd_touch_words(1);
  }
  if (navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(any-pointer: coarse)').matches))
    useTouch();

  // ---- The floating stick: where a finger lands is the centre; the way it
  // moves from there steers, and lifting it (or losing it) lets go.
  var RADIUS = 48;
  var stick = null;
  function release() {
    if (!stick) return;
    stick = null;
    fdSendSteer(0, 0);
    stickRing.hidden = true;
  }
  function clamp(v) { return Math.max(-1000, Math.min(1000, Math.round(v))); }
  stage.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'mouse' || e.target.closest('button, #board')) return;
    e.preventDefault();
    useTouch();
    gesture();
    var state = gameState();
    // A tap on the menu plays, on the pause panel it goes on, as P does.
    if (state === 'Menu' || state === 'Paused') {
      fdSendAction(actionNumber('play'), true);
      fdSendAction(actionNumber('play'), false);
    }
    if (stick) return;
    stick = { id: e.pointerId, x: e.clientX, y: e.clientY };
    try { stage.setPointerCapture(e.pointerId); } catch (error) { /* already gone */ }
    stickRing.style.left = e.clientX + 'px';
    stickRing.style.top = e.clientY + 'px';
    knob.style.transform = '';
    stickRing.hidden = false;
  });
  stage.addEventListener('pointermove', function (e) {
    if (!stick || e.pointerId !== stick.id) return;
    var dx = e.clientX - stick.x, dy = e.clientY - stick.y;
    var length = Math.sqrt(dx * dx + dy * dy);
    var k = length > RADIUS ? RADIUS / length : 1;
    knob.style.transform = 'translate(' + dx * k + 'px,' + dy * k + 'px)';
    fdSendSteer(clamp(dx / RADIUS * 1000), clamp(dy / RADIUS * 1000));
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    stage.addEventListener(type, function (e) {
      if (type === 'pointerup') gesture();
      if (stick && e.pointerId === stick.id) release();
    });
  });
  window.addEventListener('blur', release);

  // ---- Buttons: pressed while the finger is on them.
  buttons.forEach(function (button) {
    var down = null;
    button.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (e.pointerType !== 'mouse') useTouch();
      gesture();
      down = e.pointerId;
      try { button.setPointerCapture(e.pointerId); } catch (error) { /* already gone */ }
      fdSendAction(actionNumber(button.dataset.action), true);
    });
    var up = function (e) {
      if (down !== e.pointerId) return;
      down = null;
      gesture();
      fdSendAction(actionNumber(button.dataset.action), false);
      canvas.focus({ preventScroll: true });
    };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    // A keyboard or an assistive technology presses it without a pointer.
    button.addEventListener('click', function (e) {
      if (e.detail !== 0) return;
      gesture();
      fdSendAction(action, true);
      fdSendAction(action, false);
    });
  });

  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', function () {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(function () {
          // Landscape where the browser allows; portrait plays as well.
          if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock('landscape').catch(function () {});
        }, function () {});
      }
      canvas.focus({ preventScroll: true });
    });
    document.addEventListener('fullscreenchange', function () {
      fullscreen.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
    });
  }

  // ---- The fit: the largest size of the game's shape inside the safe area,
  // in whole device pixels; pixelated at whole-number scales (every game
  // pixel the same size), smooth otherwise (uneven nearest-neighbour pixels
  // shimmer as the sea floor scrolls).
  function px(value) { return Math.round(value * 100) / 100 + 'px'; }
  function place(element, x, y, w, h) {
    element.style.left = px(x);
    element.style.top = px(y);
    element.style.width = px(w);
    element.style.height = px(h);
  }
  function showBar() {
    var text = running() && Module._fd_bar_text ? Module.UTF8ToString(Module._fd_bar_text()) : '';
    var parts = text.split('|');
    bigBar.hidden = !barWanted || parts.length < 6 || !Module.fdFirstFrame;
    if (bigBar.hidden) return;
    var spans = bigBar.children;
    for (var i = 0; i < 4; ++i) if (spans[i].textContent !== parts[i]) spans[i].textContent = parts[i];
    spans[4].textContent = parts[5] === '1' ? '\u{1F507}' : '';
    spans[4].setAttribute('aria-label', parts[5] === '1' ? 'Sound off' : '');
    var fuel = Math.max(0, Math.min(100, Number(parts[4]) || 0));
    var fill = bigBar.querySelector('.fill');
    fill.style.width = (fuel > 2 ? fuel : 0) + '%';
    fill.style.background = 'rgb(' + Math.floor((100 - fuel) * 2.5) + ',200,70)';
  }
  Module.fdOnBar = showBar;
  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var inset = getComputedStyle(safeProbe);
    var st = parseFloat(inset.paddingTop) || 0, sr = parseFloat(inset.paddingRight) || 0;
    var sb = parseFloat(inset.paddingBottom) || 0, sl = parseFloat(inset.paddingLeft) || 0;
    var ax = sl, ay = st, aw = Math.max(1, vw - sl - sr), ah = Math.max(1, vh - st - sb);
    var dpr = window.devicePixelRatio || 1;
    var scale = Math.min(aw / W, ah / H);
    // Whole device pixels, the height within one of the game's shape.
    var deviceWidth = Math.max(W / 50, Math.floor(W * scale * dpr + 1e-6));
    var deviceHeight = Math.round(deviceWidth * H / W);
    if (deviceHeight > ah * dpr + 1e-6) {
      deviceHeight = Math.floor(ah * dpr + 1e-6);
      deviceWidth = Math.round(deviceHeight * W / H);
    }
    var cw = deviceWidth / dpr, ch = deviceHeight / dpr;
    scale = cw / W;
    var spareX = aw - cw, spareY = ah - ch;
    var size = 48, bar = size + 16;
    var mode = touch && spareX >= 2 * bar ? 'sides' : spareY >= bar ? 'below' : spareX >= 2 * bar ? 'sides' : 'inside';
    var x = ax + spareX / 2;
    var y = mode === 'below' ? ay + (spareY - bar) / 2 : ay + spareY / 2;
    place(canvas, x, y, cw, ch);
    place(loadingPicture, x, y, cw, ch);
    canvas.style.imageRendering = deviceWidth % W === 0 ? 'pixelated' : 'auto';

    var direction, sys, act;
    if (mode === 'sides') {
      var side = spareX / 2;
      sys = [x + cw, y, side, ch, 'column', 'flex-start'];
      act = [ax, y, side, ch, 'column', 'flex-end'];
    } else if (mode === 'below') {
      var by = y + ch + 8;
      sys = [x + cw / 2, by, cw / 2 - 8, size, 'row', 'flex-end'];
      act = [x + 8, by, cw / 2 - 8, size, 'row', 'flex-start'];
    } else {
      // Above the submarine's lane: the band of the waves under the status bar.
      size = Math.max(28, Math.min(48, (BAND_BOTTOM - BAND_TOP) * scale - 12));
      var top = y + BAND_TOP * scale + ((BAND_BOTTOM - BAND_TOP) * scale - size) / 2;
      sys = [x + cw / 2, top, cw / 2 - 8, size, 'row', 'flex-end'];
      act = [x + 8, top, cw / 2 - 8, size, 'row', 'flex-start'];
    }
    [[system, sys], [actions, act]].forEach(function (pair) {
      var element = pair[0], at = pair[1];
      place(element, at[0], at[1], at[2], at[3]);
      direction = at[4];
      element.style.flexDirection = direction;
      element.style.justifyContent = at[5];
      element.style.alignItems = 'center';
      element.style.setProperty('--size', px(size));
      element.style.padding = direction === 'column' ? '8px 0' : '0';
      element.style.boxSizing = 'border-box';
    });

    // The status line under the canvas (and the controls) where there is
    // room, else over the canvas's foot.
    var below = mode === 'below' ? y + ch + bar : y + ch;
    var room = ay + ah - below;
    under.classList.toggle('over', room < 24);
    keysLine.hidden = touch || room < 72;
    if (room >= 24) {
      under.style.left = px(x);
      under.style.top = px(below + 4);
      under.style.width = px(cw);
    } else {
      under.style.left = px(x);
      under.style.top = 'auto';
      under.style.bottom = px(vh - (y + ch));
      under.style.width = 'auto';
    }
    if (room >= 24) under.style.bottom = 'auto';
    // The game's bar texts are 20 pixels of its own; under 11 CSS pixels
    // the page shows them again, larger, over the game's bar.
    barWanted = 20 * scale < MIN_TEXT;
    place(bigBar, x, y, cw, Math.max(40 * scale, MIN_TEXT + 8));
    showBar();
    Module.fdLayout = { view: [vw, vh], mode: mode, x: x, y: y, width: cw, height: ch, scale: scale,
                        filter: canvas.style.imageRendering, touch: touch, bar: barWanted };
    drawLoading();
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) visualViewport.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // The safe areas can change without a resize (a notch turning away).
  if (window.ResizeObserver) new ResizeObserver(function () { layout(); }).observe(safeProbe, { box: 'border-box' });

  // ---- The status line says what the game is doing, or a message.
  var texts = {
    keys: {
      Menu: function () { return 'Press ' + keyOf('play') + ' to play, ' + keyOf('help') + ' for help. Your best score is kept in this browser.'; },
      Playing: 'Playing.',
      GameOver: function () { return 'Run over: ' + keyOf('restart') + ' plays again, ' + keyOf('menu') + ' returns to the menu.'; },
      Paused: function () { return 'Paused: ' + keyOf('play') + ' goes on.'; },
      Help: function () { return 'Help: ' + keyOf('help') + ' returns to the menu.'; },
      Settings: function () {
        return 'Settings: ' + keyOf('up') + '/' + keyOf('down') + ' choose, ' + keyOf('left') + '/' +
          keyOf('right') + ' change, ' + keyOf('settings') + ' returns to the menu.';
      },
    },
    touch: {
      Menu: 'Tap to play. Your best score is kept in this browser.', Playing: 'Playing: a finger anywhere steers.',
      GameOver: 'Run over: Restart or Menu.', Paused: 'Paused: tap to go on.', Help: 'Help: Back returns to the menu.',
      Settings: 'Settings: ▲ ▼ choose, − + or Change change, Back returns to the menu.',
    },
  };
  // The keys under the canvas, as the player has them bound.
  function keysText() {
    var arrows = ['up', 'down', 'left', 'right'].map(keyOf);
    var steer = arrows.join(' ') === 'UP DOWN LEFT RIGHT' ? 'Arrows' : arrows.join(', ');
    return steer + ' steer, ' + keyOf('flare') + ' releases a flare, ' + keyOf('play') + ' plays and pauses, ' +
      keyOf('help') + ' help, ' + keyOf('sound') + ' sound on/off, ' + keyOf('settings') + ' settings, ' + keyOf('quit') +
      ' ends the game and starts it again. Sound begins with your first key.';
  }
  var lastState = null;
  // The pause panel offers restart and menu (the additions; not in Classic).
  function pauseExits() { return !!Module._fd_pause_exits && Module._fd_pause_exits() === 1; }
  function loaded() {
    var found = /\((\d+)\/(\d+)\)/.exec(Module.fdMessage || '');
    return found ? Math.min(1, Number(found[1]) / Math.max(1, Number(found[2]))) : null;
  }
  function showStatus() {
    var message = Module.fdMessage || '';
    var state = gameState();
    var text;
    if (/^Downloading/.test(message)) text = 'Loading… ' + Math.round((loaded() || 0) * 100) + ' %';
    else if (message && message !== 'Running...') text = message;
    else if (state === null || !Module.fdFirstFrame) text = 'Starting…';
    else if (state === 'Paused' && pauseExits())
      text = touch ? 'Paused: tap to go on, or Restart or Menu.'
        : 'Paused: ' + keyOf('play') + ' goes on, ' + keyOf('restart') + ' restarts, ' + keyOf('menu') + ' returns to the menu.';
    else {
      var said = (touch ? texts.touch : texts.keys)[state] || '';
      text = typeof said === 'function' ? said() : said;
    }
    // The same text is left as it is, with whatever a message put beside
    // it (the store's offer to clear what it kept).
    var first = statusLine.firstChild;
    if (!(first && first.nodeType === Node.TEXT_NODE && first.nodeValue === text)) statusLine.textContent = text;
    // Over the canvas's foot, the line never covers the playfield in a run.
    under.hidden = under.classList.contains('over') && state === 'Playing';
    drawLoading();
  }
  Module.fdShowStatus = showStatus;

  // ---- The loading picture (the shell's) follows the download.
  function drawLoading() {
    if (loadingPicture.hidden) return;
    var fraction = loaded();
    if (Module.fdMessage === 'Running...' || (!Module.fdMessage && running())) fraction = 1;
    Module.fdDrawLoading(fraction, Module.fdServeHint ?
      ['Open this page from a web server:', 'tools/web.sh, then http://127.0.0.1:8018/'] : null);
  }

  // ---- A page opened as a file cannot load its parts.
  if (location.protocol === 'file:') {
    Module.fdServeHint = true;
    Module.fdMessage = 'Opened as a file: serve the folder instead (tools/web.sh, then open http://127.0.0.1:8018/).';
  }

  // ---- Notices, each shown once.
  Module.fdNotices = [];
  var noticeTimer = 0;
  // Never over the status bar or the playfield during a run: a notice that
  // comes in a run waits for its end (or its pause).
  var pendingNotice = null;
  function tell(text) {
    Module.fdNotices.push(text);
    if (gameState() === 'Playing') {
      pendingNotice = text;
      return;
    }
    showNotice(text);
  }
  // The program's own notices (a store the browser will not keep for good).
  Module.fdTell = tell;
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.hidden = true; }, 8000);
  }
  notice.addEventListener('pointerdown', function () { notice.hidden = true; });

  // ---- The offline copy: the service worker keeps this build; the version
  // it reports is remembered so that a new one is announced once.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    var workers = navigator.serviceWorker;
    var controlled = !!workers.controller;
    var replaced = false;
    var ask = function () { if (workers.controller) workers.controller.postMessage('version'); };
    workers.addEventListener('message', function (e) {
      var version = e.data && e.data.version;
      if (!version) return;
      Module.fdVersion = version;
      var seen = null;
      try { seen = localStorage.getItem('fathomdrift-version'); } catch (error) { /* no storage */ }
      if (seen === version) return;
      try { localStorage.setItem('fathomdrift-version', version); } catch (error) { /* no storage */ }
      if (!seen) tell('Fathomdrift is kept in this browser: it plays offline too.');
      else if (replaced) tell('A new version of Fathomdrift is ready: reload the page to play it.');
      else tell('Fathomdrift was updated to a new version.');
    });
    workers.addEventListener('controllerchange', function () {
      replaced = controlled;
      controlled = true;
      ask();
    });
    ask();
    window.addEventListener('load', function () {
      workers.register('sw.js').catch(function (error) { console.warn('offline copy: ' + error.message); });
    });
  }

  // ---- The controls and the status line follow the game: the game tells
  // each change of its state after its pass, so the page asks for no frames.
  function follow() {
    var state = gameState();
    // The sound control shows whether the sound is on, however it changed.
    var soundOn = running() && Module._fd_sound_on ? Module._fd_sound_on() : -1;
    buttons.forEach(function (button) {
      if (button.dataset.action === 'sound' && soundOn >= 0)
        button.setAttribute('aria-pressed', soundOn ? 'true' : 'false');
    });
    if (state === lastState) return;
    lastState = state;
    tellTouch();
    showBar();
    if (state === 'Playing') {
      if (!notice.hidden) pendingNotice = notice.textContent;
      notice.hidden = true;
    } else if (pendingNotice && state !== null) {
      showNotice(pendingNotice);
      pendingNotice = null;
    }
    buttons.forEach(function (button) {
      var states = button.dataset.states;
      // Restart and Menu on the pause panel too, where the game offers them.
      var paused = state === 'Paused' && button.dataset.paused === 'exits' && pauseExits();
      button.hidden = !touch || state === null || (!paused && states !== 'all' && states.split(' ').indexOf(state) < 0);
      if (button.dataset.action === 'play') button.setAttribute('aria-pressed', state === 'Paused' ? 'true' : 'false');
    });
    // A key rebound on the keys panel shows on the way back.
    if (state !== null) keysLine.textContent = keysText();
    if (state === 'GameOver' || state === 'Menu') offerLastRun();
    showStatus();
  }

  // ---- The newest run file the game kept (/save/runs/), as a download:
  // the same file the desktop's --replay and --verify take.
  var exportUrl = null;
  function offerLastRun() {
    if (!exportLink || typeof FS === 'undefined') return;
    var names = [];
    try {
      names = FS.readdir('/save/runs').filter(function (n) { return /^[0-9]{8}-[0-9]{6}-.*\.fdrun$/.test(n); });
    } catch (e) {
      return;
    }
    if (!names.length) return;
    names.sort();
    var name = names[names.length - 1];
    if (exportLink.download === name) return;
    var bytes;
    try {
      bytes = FS.readFile('/save/runs/' + name);
    } catch (e) {
      return;
    }
    if (exportUrl) URL.revokeObjectURL(exportUrl);
    exportUrl = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    exportLink.href = exportUrl;
    exportLink.download = name;
    exportLink.hidden = false;
  }
  Module.fdOnState = follow;
  follow();

  layout();
  showStatus();
  window.addEventListener('load', function () { canvas.focus({ preventScroll: true }); });
})();
