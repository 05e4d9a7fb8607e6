// The player's record and sound setting live in the browser's IndexedDB and
// appear to the game as files in /save/. They are loaded before the game
// starts and stored again right after each write: the game replaces its files
// by renaming a fresh one over them, and that rename is what is watched.
// Two tabs may both write the record: the store keeps the higher one, in one
// transaction, so neither can lose the other's.
// The store is only ever a help: anything in it the page did not write is
// ignored, and a store that is missing, closing or full never stops play;
// the player is told once that the score will not be kept.
var FathomdriftStore = {
  db: undefined,
  // As the desktop reads its record and settings: a file of at most 64 KiB.
  maxBytes: 64 * 1024,
  told: false,
  warn: function (text) { console.warn('Fathomdrift store: ' + text); },
  // The names the game writes in /save/: a plain file name.
  fileName: function (key) {
    return typeof key === 'string' && /^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$/.test(key);
  },
  open: function (done) {
    var self = FathomdriftStore;
    if (self.db !== undefined) return done(self.db);
    var finish = function (db, why) {
      if (why) self.fail(why);
      self.db = db;
      if (db) {
        // Cleared site data or a newer page elsewhere: let go, open again
        // at the next save.
        db.onversionchange = function () { db.close(); self.db = undefined; };
        db.onclose = function () { self.db = undefined; };
      }
      done(db);
    };
    var attempt = function (version) {
      var request;
      try {
        request = version ? indexedDB.open('fathomdrift', version) : indexedDB.open('fathomdrift');
      } catch (e) {
        return finish(null, 'no IndexedDB (' + e + ')');
      }
      request.onupgradeneeded = function () {
        if (!request.result.objectStoreNames.contains('files')) request.result.createObjectStore('files');
      };
      request.onsuccess = function () {
        var db = request.result;
        if (db.objectStoreNames.contains('files')) return finish(db);
        // An older database without the store: a version more makes it.
        self.warn('the stored database (version ' + db.version + ') has no files store; adding it');
        db.close();
        if (version) return finish(null, 'the files store cannot be made');
        attempt(db.version + 1);
      };
      request.onerror = function (event) {
        if (event && event.preventDefault) event.preventDefault();
        finish(null, 'cannot open the store (' + (request.error && request.error.name) + ')');
      };
      request.onblocked = function () { self.warn('opening the store waits for another tab'); };
    };
    attempt(0);
  },
  // Everything the page wrote: plain file names holding bytes within the
  // bound. Any other entry is left out with one console line.
  load: function (done) {
    var self = FathomdriftStore;
    var called = false;
    var once = function (files) { if (!called) { called = true; done(files); } };
    self.open(function (db) {
      var files = {};
      if (!db) return once(files);
      try {
        var transaction = db.transaction('files', 'readonly');
        var cursor = transaction.objectStore('files').openCursor();
        cursor.onsuccess = function () {
          var at = cursor.result;
          if (!at) return;
          var value = at.value;
          if (!self.fileName(at.key))
            self.warn('ignored an entry with the key ' + JSON.stringify(String(at.key)));
          else if (!(value instanceof Uint8Array))
            self.warn('ignored ' + at.key + ': it holds ' + Object.prototype.toString.call(value) + ', not bytes');
          else if (value.length > self.maxBytes)
            self.warn('ignored ' + at.key + ': ' + value.length + ' bytes, over ' + self.maxBytes);
          else
            files[at.key] = value;
          at.continue();
        };
        transaction.oncomplete = function () { once(files); };
        transaction.onerror = function (event) {
          if (event && event.preventDefault) event.preventDefault();
          self.warn('reading the store failed (' + (transaction.error && transaction.error.name) + ')');
          once({});
        };
        transaction.onabort = transaction.onerror;
      } catch (e) {
        self.fail('cannot read the store (' + e.name + ')');
        once({});
      }
    });
  },
  // The record's points by the desktop's rules: after a line "[HIGHSCORE]",
  // the last "points=" whose value is a decimal int (leading blanks, a sign)
  // counts, 0 without one. Null when there is no header.
  pointsOf: function (bytes) {
    var text;
    try {
      text = new TextDecoder().decode(bytes);
    } catch (e) {
      return null;
    }
    var lines = text.split('\n');
    var header = false, points = 0;
    for (var i = 0; i < lines.length; ++i) {
      var line = lines[i].replace(/\r$/, '');
      if (!header) {
        header = line === '[HIGHSCORE]';
        continue;
      }
      var parts = line.split('=');
      if (parts[0] !== 'points' || parts.length < 2) continue;
      var found = /^[ \t\n\v\f\r]*([+-]?)(\d+)/.exec(parts[1]);
      if (!found) continue;
      var digits = found[2].replace(/^0+(?=\d)/, '');
      if (digits.length > 10) continue;
      var value = Number(digits) * (found[1] === '-' ? -1 : 1);
      if (value < -2147483648 || value > 2147483647) continue;
      points = value;
    }
    return header ? points : null;
  },
  // Says once, in the status line, that the score will not be kept, and
  // offers to clear what the page stored.
  fail: function (why) {
    var self = FathomdriftStore;
    self.warn(why);
    if (self.told) return;
    self.told = true;
    self.showNotice();
  },
  notice: 'Your best score will not be kept: this browser would not store it for the page.',
  showNotice: function () {
    var self = FathomdriftStore;
    if (self.told && Module['setStatus']) Module['setStatus'](self.notice);
  },
  // The offer beside the notice: clear what the page stored.
  offerClearing: function () {
    var self = FathomdriftStore;
    var status = typeof document !== 'undefined' && document.getElementById('status');
    if (!status || status.querySelector('button')) return;
    var button = document.createElement('button');
    button.textContent = 'Clear stored data';
    button.style.marginLeft = '8px';
    button.onclick = function () {
      if (self.db) self.db.close();
      self.db = undefined;
      var done = function (text) {
        self.told = false;
        if (Module['setStatus']) Module['setStatus'](text);
        if (Module['canvas']) Module['canvas'].focus();
      };
      try {
        var request = indexedDB.deleteDatabase('fathomdrift');
        request.onsuccess = function () { done('Stored data cleared. Your next best score will be kept if the browser allows it.'); };
        request.onerror = function () { done('The stored data could not be cleared.'); };
      } catch (e) {
        done('The stored data could not be cleared.');
      }
    };
    status.appendChild(button);
  },
  save: function (name, bytes) {
    var self = FathomdriftStore;
    self.open(function (db) {
      if (!db) return self.fail('no store: ' + name + ' not kept');
      try {
        var transaction = db.transaction('files', 'readwrite');
        var store = transaction.objectStore('files');
        var current = store.get(name);
        current.onsuccess = function () {
          var stored = current.result;
          if (name === 'highscore.log' && stored instanceof Uint8Array && stored.length <= self.maxBytes) {
            var before = self.pointsOf(stored);
            var now = self.pointsOf(bytes);
            // As the desktop: a better record on file (another tab's) stays.
            if (before !== null && before > 0 && (now === null || before > now)) {
              FS.writeFile('/save/' + name, stored);
              return;
            }
          }
          store.put(bytes, name);
        };
        transaction.oncomplete = function () { Module['fdSaved'] = (Module['fdSaved'] || 0) + 1; };
        transaction.onerror = function (event) {
          if (event && event.preventDefault) event.preventDefault();
        };
        transaction.onabort = function () {
          self.fail('saving ' + name + ' failed (' + (transaction.error && transaction.error.name) + ')');
        };
      } catch (e) {
        // A connection closing (site data cleared): open afresh next time.
        self.db = undefined;
        self.fail('saving ' + name + ' failed (' + e.name + ')');
      }
    });
  },
};

// A page served without its data or its code says so in words, not only in
// the console.
var FathomdriftLoad = {
  told: false,
  fail: function (what) {
    if (FathomdriftLoad.told || Module.fdFirstFrame) return;
    // A page opened as a file fails to load by nature; it says how to serve
    // it instead (page.js).
    if (typeof location !== 'undefined' && location.protocol === 'file:') return;
    FathomdriftLoad.told = true;
    var text = 'The game could not start: ' + what + ' could not be downloaded. ' +
      'Check your connection and reload the page; if this stays, the site is missing a file.';
    if (Module['setStatus']) Module['setStatus'](text);
    Module['setStatus'] = function () {};
  },
  whatOf: function (text) {
    text = String(text || '');
    if (/\.wasm|wasm|WebAssembly/i.test(text)) return 'its program (fathomdrift.wasm)';
    if (/\.data|package|NetworkError|Not Found|404/i.test(text)) return 'its pictures and sounds (fathomdrift.data)';
    return 'a file it needs';
  },
};
Module['onAbort'] = function (what) { FathomdriftLoad.fail(FathomdriftLoad.whatOf(what)); };
if (typeof window !== 'undefined') {
  window.addEventListener('error', function (event) {
    FathomdriftLoad.fail(FathomdriftLoad.whatOf(event.message));
  });
  window.addEventListener('unhandledrejection', function (event) {
    FathomdriftLoad.fail(FathomdriftLoad.whatOf(event.reason && (event.reason.message || event.reason)));
  });
}

// The shell shows that the score is kept once the game draws; a store that
// failed keeps its notice (and its offer) instead.
(function () {
  var shellStatus = Module['setStatus'];
  Module['setStatus'] = function (text) {
    var store = FathomdriftStore;
    if (!text && store.told) text = store.notice;
    if (shellStatus) shellStatus(text);
    if (store.told && text === store.notice) store.offerClearing();
  };
  var firstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function (at) {
    if (firstFrame) firstFrame(at);
    FathomdriftStore.showNotice();
  };
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  addRunDependency('fathomdrift-save');
  FathomdriftStore.load(function (files) {
    for (var name in files) {
      try {
        FS.writeFile('/save/' + name, files[name]);
      } catch (e) {
        FathomdriftStore.warn('ignored ' + name + ' (' + e + ')');
      }
    }
    removeRunDependency('fathomdrift-save');
  });
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename.call(FS, from, to);
    // Whatever the store does, the game's own rename has happened.
    try {
      if (to.indexOf('/save/') === 0 && to.indexOf('/', 6) < 0)
        FathomdriftStore.save(to.substring(6), FS.readFile(to));
    } catch (e) {
      FathomdriftStore.fail('saving failed (' + e + ')');
    }
  };
});
