// The player's record and sound setting live in the browser's IndexedDB and
// appear to the game as files in /save/. They are loaded before the game
// starts and stored again right after each write: the game replaces its files
// by renaming a fresh one over them, and that rename is what is watched.
// Two tabs may both write the record: the store keeps the higher one, in one
// transaction, so neither can lose the other's.
var FathomdriftStore = {
  db: undefined,
  open: function (done) {
    var self = FathomdriftStore;
    if (self.db !== undefined) return done(self.db);
    var request;
    try {
      request = indexedDB.open('fathomdrift', 1);
    } catch (e) {
      self.db = null;
      return done(null);
    }
    request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
    request.onsuccess = function () { self.db = request.result; done(self.db); };
    request.onerror = function () { self.db = null; done(null); };
  },
  load: function (done) {
    FathomdriftStore.open(function (db) {
      var files = {};
      if (!db) return done(files);
      var transaction = db.transaction('files', 'readonly');
      var cursor = transaction.objectStore('files').openCursor();
      cursor.onsuccess = function () {
        var at = cursor.result;
        if (!at) return;
        files[at.key] = at.value;
        at.continue();
      };
      transaction.oncomplete = function () { done(files); };
      transaction.onerror = function () { done(files); };
    });
  },
  // The record's points, compared as the game compares them (unsigned).
  pointsOf: function (bytes) {
    var text = new TextDecoder().decode(bytes);
    var header = text.indexOf('[HIGHSCORE]\n');
    if (header < 0) return null;
    var found = /^points=\s*([+-]?\d+)/m.exec(text.substring(header));
    return found ? (parseInt(found[1], 10) >>> 0) : null;
  },
  save: function (name, bytes) {
    FathomdriftStore.open(function (db) {
      if (!db) return;
      var transaction = db.transaction('files', 'readwrite');
      var store = transaction.objectStore('files');
      var current = store.get(name);
      current.onsuccess = function () {
        var stored = current.result;
        if (name === 'highscore.log' && stored) {
          var before = FathomdriftStore.pointsOf(stored);
          var now = FathomdriftStore.pointsOf(bytes);
          if (before !== null && (now === null || before > now)) {
            // Another tab holds a better record: keep it, and show it here too.
            FS.writeFile('/save/' + name, stored);
            return;
          }
        }
        store.put(bytes, name);
      };
      transaction.oncomplete = function () { Module['fdSaved'] = (Module['fdSaved'] || 0) + 1; };
    });
  },
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  addRunDependency('fathomdrift-save');
  FathomdriftStore.load(function (files) {
    for (var name in files) FS.writeFile('/save/' + name, files[name]);
    removeRunDependency('fathomdrift-save');
  });
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename.call(FS, from, to);
    if (to.indexOf('/save/') === 0 && to.indexOf('/', 6) < 0)
      FathomdriftStore.save(to.substring(6), FS.readFile(to));
  };
});
