// The page's side of the game: the canvas the screen is copied to, and the
// Web Audio channels behind SDL_mixer's.
mergeInto(LibraryManager.library, {
  // False under node, where the replay runs.
  fd_is_page: function () {
    return typeof window !== 'undefined' ? 1 : 0;
  },

  fd_set_title: function (title) {
    if (typeof document !== 'undefined') document.title = UTF8ToString(title);
  },

  fd_screen_open: function (width, height) {
    var canvas = Module['canvas'];
    // None under node (the replay).
    if (!canvas) return;
    canvas.width = width;
    canvas.height = height;
    Module.fdContext = canvas.getContext('2d', { alpha: false });
    Module.fdImage = null;
  },

  fd_screen_show: function (rgba, width, height, x, y, w, h) {
    if (!Module.fdContext) return;
    var image = Module.fdImage;
    // A view of the game's own buffer, made again if the memory grew.
    if (!image || image.fdAt !== rgba || image.data.buffer !== HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      image.fdAt = rgba;
      Module.fdImage = image;
    }
    Module.fdContext.putImageData(image, 0, 0, x, y, w, h);
    if (!Module.fdFirstFrame) {
      Module.fdFirstFrame = performance.now();
      if (Module['onFirstFrame']) Module['onFirstFrame'](Module.fdFirstFrame);
    }
  },

  fd_audio_open: function () {
    var Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Context) return 0;
    if (!Module.fdAudio) {
      Module.fdAudio = { context: new Context(), sounds: [], channels: [] };
    }
    return 1;
  },

  fd_audio_close: function () {
    // The context stays for a game started again (Escape).
  },

  fd_audio_unlock: function () {
    var audio = Module.fdAudio;
    if (audio && audio.context.state !== 'running') audio.context.resume();
  },

  fd_audio_load: function (bytes, length) {
    var audio = Module.fdAudio;
    if (!audio) return -1;
    var sound = { buffer: null, waiting: [] };
    var id = audio.sounds.length;
    audio.sounds.push(sound);
    var copy = HEAPU8.slice(bytes, bytes + length).buffer;
    audio.context.decodeAudioData(copy, function (buffer) {
      sound.buffer = buffer;
      // Channels asked to play it before it was ready start now.
      sound.waiting.forEach(function (channel) {
        var c = audio.channels[channel];
        if (c && c.sound === id && c.playing && !c.source) Module.fdStart(channel, 0);
      });
      sound.waiting = [];
    }, function () {});
    return id;
  },

  fd_audio_play__deps: ['$fdChannel'],
  fd_audio_play: function (channel, id, loop, gain) {
    var audio = Module.fdAudio;
    var c = fdChannel(channel);
    Module.fdStop(channel);
    c.sound = id;
    c.loop = !!loop;
    c.playing = true;
    c.paused = false;
    c.gain.gain.value = gain;
    if (audio.sounds[id].buffer) Module.fdStart(channel, 0);
    else audio.sounds[id].waiting.push(channel);
  },

  fd_audio_gain__deps: ['$fdChannel'],
  fd_audio_gain: function (channel, gain) {
    fdChannel(channel).gain.gain.value = gain;
  },

  fd_audio_stop__deps: ['$fdChannel'],
  fd_audio_stop: function (channel) {
    fdChannel(channel);
    Module.fdStop(channel);
  },

  fd_audio_pause__deps: ['$fdChannel'],
  fd_audio_pause: function (channel) {
    var c = fdChannel(channel);
    if (!c.playing || c.paused) return;
    var at = 0;
    if (c.source) {
      var played = Module.fdAudio.context.currentTime - c.startedAt;
      var length = c.source.buffer.duration;
      at = c.loop ? played % length : Math.min(played, length);
    }
    Module.fdStop(channel);
    c.playing = true;
    c.paused = true;
    c.offset = at;
  },

  fd_audio_resume__deps: ['$fdChannel'],
  fd_audio_resume: function (channel) {
    var c = fdChannel(channel);
    if (!c.paused) return;
    c.paused = false;
    if (Module.fdAudio.sounds[c.sound].buffer) Module.fdStart(channel, c.offset);
  },

  fd_audio_playing__deps: ['$fdChannel'],
  fd_audio_playing: function (channel) {
    return fdChannel(channel).playing ? 1 : 0;
  },

  $fdChannel__postset: 'Module.fdStart = function (channel, offset) {' +
    '  var audio = Module.fdAudio; var c = audio.channels[channel];' +
    '  var source = audio.context.createBufferSource();' +
    '  source.buffer = audio.sounds[c.sound].buffer; source.loop = c.loop;' +
    '  source.connect(c.gain);' +
    '  source.onended = function () { if (c.source === source) { c.source = null; if (!c.paused) c.playing = false; } };' +
    '  c.source = source; c.startedAt = audio.context.currentTime - offset;' +
    '  source.start(0, offset);' +
    '};' +
    'Module.fdStop = function (channel) {' +
    '  var c = Module.fdAudio.channels[channel]; var source = c.source;' +
    '  c.source = null; c.playing = false; c.paused = false;' +
    '  if (source) { try { source.stop(); } catch (e) {} source.disconnect(); }' +
    '};',
  $fdChannel: function (channel) {
    var audio = Module.fdAudio;
    while (audio.channels.length <= channel) {
      var gain = audio.context.createGain();
      gain.connect(audio.context.destination);
      audio.channels.push({ gain: gain, source: null, sound: -1, loop: false, playing: false,
                            paused: false, offset: 0, startedAt: 0 });
    }
    return audio.channels[channel];
  },
});
