// The player's record and sound setting live in the browser's IndexedDB and
// appear to the game as files in /save/. They are loaded before the game
// starts and stored again right after each write: the game replaces its files
// by renaming a fresh one over them, and that rename is what is watched.
// Two tabs may both write the record: the store keeps the higher one, in one
// transaction, so neither can lose the other's. Settings are merged line by
// line the same way: a tab's save stores only the lines it changed since it
// last read or stored the file, over what another tab stored meanwhile.
// The store is only ever a help: anything in it the page did not write is
// ignored, and a store that is missing, closing or full never stops play;
// the player is told once that the score will not be kept.
var FathomdriftStore = {
  db: undefined,
  // As the desktop reads its record and settings: a file of at most 64 KiB.
  maxBytes: 64 * 1024,
  // A run file (runs/<name>.fdrun) as the desktop reads one: at most 4 MiB.
  maxRunBytes: 4 * 1024 * 1024,
  told: false,
  // Each file as this tab last read or stored it: what its changes are
  // measured against.
  base: {},
  warn: function (text) { console.warn('Fathomdrift store: ' + text); },
  // Bytes and text one for one (the file may hold any bytes).
  textOf: function (bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  },
  bytesOf: function (text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  },
  // A settings file's "key=value" lines by key (the last one counts, as the
  // game reads them).
  entriesOf: function (text) {
    var entries = {};
    text.split('\n').forEach(function (line) {
      var at = line.indexOf('=');
      if (at > 0) entries[line.substring(0, at)] = line.replace(/\r$/, '').substring(at + 1);
    });
    return entries;
  },
  // Theirs (stored now, perhaps by another tab) with the lines mine changed
  // since base: changed keys take mine's value in place, new ones go last.
  merge: function (base, mine, theirs) {
    var self = FathomdriftStore;
    var before = self.entriesOf(base), now = self.entriesOf(mine);
    var changed = Object.keys(now).filter(function (key) { return before[key] !== now[key]; });
    if (!changed.length) return theirs;
    var lines = theirs.split('\n');
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    var placed = {}, out = [];
    lines.forEach(function (line) {
      var at = line.indexOf('=');
      var key = at > 0 ? line.substring(0, at) : null;
      if (key === null || changed.indexOf(key) < 0) return out.push(line);
      // Once, where it stood first: a later duplicate would win on reading.
      if (placed[key]) return;
      placed[key] = true;
      out.push(key + '=' + now[key]);
    });
    changed.forEach(function (key) { if (!placed[key]) out.push(key + '=' + now[key]); });
    return out.join('\n') + '\n';
  },
  // The names the game writes in /save/: a plain file name, or one in runs/.
  fileName: function (key) {
    return typeof key === 'string' && /^(runs\/)?[A-Za-z0-9][A-Za-z0-9._-]{0,63}$/.test(key);
  },
  boundOf: function (key) {
    return key.indexOf('runs/') === 0 ? FathomdriftStore.maxRunBytes : FathomdriftStore.maxBytes;
  },
  // The store's key for a path the game wrote, or null for one it does not keep.
  keyOf: function (path) {
    var m = /^\/save\/((runs\/)?[^\/]+)$/.exec(path);
    return m && FathomdriftStore.fileName(m[1]) ? m[1] : null;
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
          else if (value.length > self.boundOf(at.key))
            self.warn('ignored ' + at.key + ': ' + value.length + ' bytes, over ' + self.boundOf(at.key));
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
  // Once something is kept, the browser is asked once to keep the store
  // for good, so that clearing the data of sites unvisited for a while
  // does not take the record; a refusal is said once, as a notice.
  persistAsked: false,
  refusal: 'This browser may clear your best score and settings if the page goes unvisited: it did not agree to keep them for good.',
  askToLast: function () {
    var self = FathomdriftStore;
    if (self.persistAsked) return;
    self.persistAsked = true;
    var storage = typeof navigator !== 'undefined' && navigator.storage;
    if (!storage || typeof storage.persist !== 'function') return;
    var already = typeof storage.persisted === 'function' ? storage.persisted() : Promise.resolve(false);
    Promise.resolve(already).then(function (kept) {
      return kept ? true : storage.persist();
    }).then(function (granted) {
      Module['fdPersisted'] = !!granted;
      if (granted || self.told) return;
      // Said once, as the page's notice, which waits out a run in play (the
      // status line's own words stay the game's).
      if (Module['fdTell']) Module['fdTell'](self.refusal);
    }, function (error) {
      self.warn('asking to keep the store failed (' + error + ')');
    });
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
          var readable = stored instanceof Uint8Array && stored.length <= self.maxBytes;
          if (name === 'highscore.log' && readable) {
            var before = self.pointsOf(stored);
            var now = self.pointsOf(bytes);
            // As the desktop: a better record on file (another tab's) stays.
            if (before !== null && before > 0 && (now === null || before > now)) {
              FS.writeFile('/save/' + name, stored);
              return;
            }
          }
          var kept = bytes;
          if (name !== 'highscore.log' && readable) {
            // Another tab's lines stay; this tab's file takes them too, so
            // its next save measures from there.
            kept = self.bytesOf(self.merge(self.textOf(self.base[name] || new Uint8Array(0)),
              self.textOf(bytes), self.textOf(stored)));
            if (kept.length > self.maxBytes) {
              self.warn(name + ' merged would be ' + kept.length + ' bytes, over ' + self.maxBytes + '; not stored');
              return;
            }
            if (self.textOf(kept) !== self.textOf(bytes)) FS.writeFile('/save/' + name, kept);
          }
          self.base[name] = kept;
          store.put(kept, name);
        };
        transaction.oncomplete = function () {
          Module['fdSaved'] = (Module['fdSaved'] || 0) + 1;
          self.askToLast();
        };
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
  // A file the game removed (an old run file): gone from the store too.
  remove: function (name) {
    var self = FathomdriftStore;
    self.open(function (db) {
      if (!db) return;
      try {
        db.transaction('files', 'readwrite').objectStore('files').delete(name);
      } catch (e) {
        self.db = undefined;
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
  // A program that does not compile is a damaged copy (an offline copy, a
  // proxy's): it is dropped from the worker's cache and the page loads once
  // more, from the network. Once a session, so a bad file on the site itself
  // ends with the message instead.
  repairKey: 'fathomdrift-repaired',
  repair: function (text) {
    if (!/CompileError/.test(String(text || '')) || typeof location === 'undefined' ||
        location.protocol === 'file:')
      return false;
    try {
      if (sessionStorage.getItem(FathomdriftLoad.repairKey)) return false;
      sessionStorage.setItem(FathomdriftLoad.repairKey, '1');
    } catch (e) {
      return false;
    }
    var reload = function () { location.reload(); };
    if (typeof caches === 'undefined') return reload(), true;
    caches.keys().then(function (names) {
      return Promise.all(names.filter(function (name) { return name.indexOf('fathomdrift-') === 0; })
        .map(function (name) {
          return caches.open(name).then(function (cache) {
            return cache.delete('fathomdrift.wasm', { ignoreSearch: true });
          });
        }));
    }).then(reload, reload);
    return true;
  },
  failWith: function (text) {
    if (FathomdriftLoad.repair(text)) return;
    FathomdriftLoad.fail(FathomdriftLoad.whatOf(text));
  },
  whatOf: function (text) {
    text = String(text || '');
    if (/\.wasm|wasm|WebAssembly/i.test(text)) return 'its program (fathomdrift.wasm)';
    if (/\.data|package|NetworkError|Not Found|404/i.test(text)) return 'its pictures and sounds (fathomdrift.data)';
    return 'a file it needs';
  },
};
Module['onAbort'] = function (what) { FathomdriftLoad.failWith(what); };
if (typeof window !== 'undefined') {
  window.addEventListener('error', function (event) {
    FathomdriftLoad.failWith(event.message);
  });
  window.addEventListener('unhandledrejection', function (event) {
    FathomdriftLoad.failWith(event.reason && (event.reason.message || event.reason));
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
    // Started: a later damaged copy may be mended again.
    try { sessionStorage.removeItem(FathomdriftLoad.repairKey); } catch (e) { /* no storage */ }
  };
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mkdir('/save/runs');
  addRunDependency('fathomdrift-save');
  FathomdriftStore.load(function (files) {
    for (var name in files) {
      try {
        FS.writeFile('/save/' + name, files[name]);
        FathomdriftStore.base[name] = files[name];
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
      var key = FathomdriftStore.keyOf(to);
      if (key) FathomdriftStore.save(key, FS.readFile(to));
    } catch (e) {
      FathomdriftStore.fail('saving failed (' + e + ')');
    }
  };
  var unlink = FS.unlink;
  FS.unlink = function (path) {
    unlink.call(FS, path);
    var key = FathomdriftStore.keyOf(path);
    // Only what the game keeps, never its temporary files.
    if (key && key.indexOf('runs/') === 0 && /\.fdrun$/.test(key)) FathomdriftStore.remove(key);
  };
});
