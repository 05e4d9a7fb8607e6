// The page's side of the game: the canvas the screen is copied to, and the
// Web Audio channels behind SDL_mixer's. A channel is its source, its gain
// (the sound's and the channel's volume), a left and a right gain (what its
// effects do) and the whole mix's gain (what the post-mix does).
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
    // What went onto the canvas, for the page's tests and figures.
    Module.fdShown = (Module.fdShown || 0) + 1;
    Module.fdShownPixels = (Module.fdShownPixels || 0) + w * h;
    if (!Module.fdFirstFrame) {
      Module.fdFirstFrame = performance.now();
      if (Module['onFirstFrame']) Module['onFirstFrame'](Module.fdFirstFrame);
    }
  },

  fd_audio_open: function () {
    var Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Context) return 0;
    if (!Module.fdAudio) {
      var context = new Context();
      var master = context.createGain();
      master.connect(context.destination);
      Module.fdAudio = { context: context, master: master, sounds: [], channels: [], unlocked: false };
      // A hidden page is silent, as its run is paused; it plays again when
      // shown if the player had let it play.
      document.addEventListener('visibilitychange', function () {
        var audio = Module.fdAudio;
        if (document.hidden) audio.context.suspend();
        else if (audio.unlocked && !audio.resting) audio.context.resume();
      });
    }
    return 1;
  },

  fd_audio_close: function () {
    // The context stays for a game started again (Escape).
  },

  fd_audio_unlock: function () {
    var audio = Module.fdAudio;
    if (!audio) return;
    audio.unlocked = true;
    if (audio.context.state !== 'running' && !document.hidden) audio.context.resume();
  },

  // The page's loop rests with nothing playing: the output stops until then.
  fd_audio_rest: function (rest) {
    var audio = Module.fdAudio;
    if (!audio) return;
    audio.resting = !!rest;
    if (rest) {
      if (audio.context.state === 'running') audio.context.suspend();
    } else if (audio.unlocked && !document.hidden && audio.context.state !== 'running') {
      audio.context.resume();
    }
  },

  fd_audio_load__deps: ['$fdContent'],
  fd_audio_load: function (bytes, length) {
    var audio = Module.fdAudio;
    if (!audio) return -1;
    // A game started again (Escape) loads the same files: each is decoded
    // once per page, and the browser keeps one copy of it.
    var data = HEAPU8.subarray(bytes, bytes + length);
    var key = length + ':' + Module.fdHash(data);
    audio.byContent = audio.byContent || {};
    var known = audio.byContent[key];
    if (known !== undefined && Module.fdSame(audio.sounds[known].bytes, data)) return known;
    var sound = { buffer: null, waiting: [], bytes: data.slice() };
    var id = audio.sounds.length;
    audio.sounds.push(sound);
    audio.byContent[key] = id;
    var copy = sound.bytes.slice().buffer;
    audio.context.decodeAudioData(copy, function (buffer) {
      sound.buffer = buffer;
      // Channels asked to play it before it was ready start now.
      sound.waiting.forEach(function (channel) {
        var c = audio.channels[channel];
        if (c && c.sound === id && c.playing && !c.paused && !c.waiting && !c.source) Module.fdStart(channel, 0);
      });
      sound.waiting = [];
    }, function () {});
    return id;
  },

  // Made ready; it begins with fd_audio_begin, once its gains are known.
  fd_audio_play__deps: ['$fdChannel'],
  fd_audio_play: function (channel, id, loop, gain) {
    var c = fdChannel(channel);
    Module.fdStop(channel);
    c.sound = id;
    c.loop = !!loop;
    c.playing = true;
    c.paused = false;
    c.waiting = true;
    c.gain.gain.value = gain;
  },

  fd_audio_begin__deps: ['$fdChannel', '$fdSetGain'],
  fd_audio_begin: function (channel, left, right) {
    var audio = Module.fdAudio;
    var c = fdChannel(channel);
    fdSetGain(c.left.gain, left, 0);
    fdSetGain(c.right.gain, right, 0);
    if (!c.waiting) return;
    c.waiting = false;
    if (!c.playing || c.paused || c.source) return;
    if (audio.sounds[c.sound].buffer) Module.fdStart(channel, 0);
    else audio.sounds[c.sound].waiting.push(channel);
  },

  // Glides to the gains over the time they were worked out for.
  fd_audio_pan__deps: ['$fdChannel', '$fdSetGain'],
  fd_audio_pan: function (channel, left, right, seconds) {
    var c = fdChannel(channel);
    fdSetGain(c.left.gain, left, seconds);
    fdSetGain(c.right.gain, right, seconds);
  },

  fd_audio_master__deps: ['$fdSetGain'],
  fd_audio_master: function (gain, seconds) {
    if (Module.fdAudio) fdSetGain(Module.fdAudio.master.gain, gain, seconds);
  },

  $fdSetGain: function (param, value, seconds) {
    var now = Module.fdAudio.context.currentTime;
    param.cancelScheduledValues(now);
    if (seconds > 0) {
      param.setValueAtTime(param.value, now);
      param.linearRampToValueAtTime(value, now + seconds);
    } else {
      param.setValueAtTime(value, now);
    }
    // What a reader sees at once (the browser test), ahead of the glide.
    param.fdTarget = value;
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
    var waiting = c.waiting;
    Module.fdStop(channel);
    c.playing = true;
    c.paused = true;
    c.waiting = waiting;
    c.offset = at;
  },

  fd_audio_resume__deps: ['$fdChannel'],
  fd_audio_resume: function (channel) {
    var c = fdChannel(channel);
    if (!c.paused) return;
    c.paused = false;
    if (!c.waiting && Module.fdAudio.sounds[c.sound].buffer) Module.fdStart(channel, c.offset);
  },

  fd_audio_looping__deps: ['$fdChannel'],
  fd_audio_looping: function (channel) {
    var c = fdChannel(channel);
    return c.playing && c.loop ? 1 : 0;
  },

  fd_audio_playing__deps: ['$fdChannel'],
  fd_audio_playing: function (channel) {
    return fdChannel(channel).playing ? 1 : 0;
  },

  fd_audio_paused__deps: ['$fdChannel'],
  fd_audio_paused: function (channel) {
    var c = fdChannel(channel);
    return c.playing && c.paused ? 1 : 0;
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
    '  c.source = null; c.playing = false; c.paused = false; c.waiting = false;' +
    '  if (source) { try { source.stop(); } catch (e) {} source.disconnect(); }' +
    '};',
  $fdChannel: function (channel) {
    var audio = Module.fdAudio;
    while (audio.channels.length <= channel) {
      var context = audio.context;
      // Two channels from here on: a mono sound is heard on both sides, as
      // SDL_mixer converts it for a stereo device.
      var gain = context.createGain();
      gain.channelCount = 2;
      gain.channelCountMode = 'explicit';
      gain.channelInterpretation = 'speakers';
      var split = context.createChannelSplitter(2);
      var merge = context.createChannelMerger(2);
      var left = context.createGain(), right = context.createGain();
      gain.connect(split);
      split.connect(left, 0);
      split.connect(right, 1);
      left.connect(merge, 0, 0);
      right.connect(merge, 0, 1);
      merge.connect(audio.master);
      audio.channels.push({ gain: gain, left: left, right: right, source: null, sound: -1,
                            loop: false, playing: false, paused: false, waiting: false,
                            offset: 0, startedAt: 0 });
    }
    return audio.channels[channel];
  },

  // A sound file's fingerprint (FNV-1a) and a byte-for-byte comparison.
  $fdContent__postset: 'Module.fdHash = function (data) {' +
    '  var h = 0x811c9dc5;' +
    '  for (var i = 0; i < data.length; ++i) h = Math.imul(h ^ data[i], 0x01000193) >>> 0;' +
    '  return h;' +
    '};' +
    'Module.fdSame = function (a, b) {' +
    '  if (a.length !== b.length) return false;' +
    '  for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;' +
    '  return true;' +
    '};',
  $fdContent: function () {},
});
