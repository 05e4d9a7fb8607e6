// The run file named on node's command line, copied into the program's own
// files before it starts: opened without blocking (a FIFO), only a regular
// file within the run files' bound, read whole. What went wrong is left in
// /host/error in the desktop's words.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var fs = require('fs');
  var bound = 4 * 1024 * 1024;
  var path = process.argv[2];
  var error = null, bytes = null;
  var words = { ENOENT: 'No such file or directory', EACCES: 'Permission denied',
                EISDIR: 'not a regular file', ELOOP: 'Too many levels of symbolic links' };
  if (path !== undefined) {
    var fd = -1;
    try {
      fd = fs.openSync(path, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
      var info = fs.fstatSync(fd);
      if (!info.isFile()) error = 'not a regular file';
      else if (info.size > bound) error = 'larger than ' + bound + ' bytes';
      else {
        var buffer = Buffer.alloc(bound + 1), total = 0, n;
        while (total < buffer.length && (n = fs.readSync(fd, buffer, total, buffer.length - total, null)) > 0)
          total += n;
        if (total > bound) error = 'larger than ' + bound + ' bytes';
        else bytes = new Uint8Array(buffer.buffer, buffer.byteOffset, total);
      }
    } catch (e) {
      error = words[e.code] || String(e.message || e);
    }
    if (fd >= 0) fs.closeSync(fd);
  }
  FS.mkdir('/host');
  if (error !== null) FS.writeFile('/host/error', error);
  else if (bytes !== null) FS.writeFile('/host/run.fdrun', bytes);
});
// The font cache's own lines are the game's, not the verification's (the
// desktop sends them nowhere while it replays).
Module['print'] = function (text) {
  if (!/^(Free font: |Font loading failed\.)/.test(text)) console.log(text);
};
