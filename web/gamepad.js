// The page's game pad: the Gamepad API has no events for buttons, so the
// first pad is read every frame in the standard mapping and each change is
// handed to the game (its buttons through the game's action table, its left
// stick before the game's dead zone). A pad is used as soon as it shows; one
// that goes away lets go of everything and pauses a run.
// Reading the pads every frame keeps the browser's pad polling awake, so the
// frames are asked for only once a pad has shown itself (its connected
// event, or one found at start or when the window gets the focus), and no
// longer once the last one has gone.
var FathomdriftPad = {
  buttons: [],
  stick: [0, 0],
  present: false,
  watching: false,
  // The first connected pad, or null.
  first: function () {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; pads && i < pads.length; i++)
      if (pads[i] && pads[i].connected !== false) return pads[i];
    return null;
  },
  watch: function () {
    var self = FathomdriftPad;
    if (self.watching) return;
    self.watching = true;
    requestAnimationFrame(self.poll);
  },
  // Watches if a pad is there now.
  look: function () {
    if (FathomdriftPad.first()) FathomdriftPad.watch();
  },
  poll: function () {
    var self = FathomdriftPad;
    var pad = self.first();
    if (!pad) {
      self.watching = false;
      if (self.present) self.lost();
      return;
    }
    requestAnimationFrame(self.poll);
    // Nothing reaches the game before it draws its first frame.
    if (!Module.fdFirstFrame || !Module['_fd_pad_button']) return;
    self.present = true;
    for (var b = 0; b < 16; b++) {
      var button = pad.buttons[b];
      var down = !!button && (button.pressed || button.value > 0.5);
      if (down !== !!self.buttons[b]) {
        self.buttons[b] = down;
        Module['_fd_pad_button'](b, down ? 1 : 0);
      }
    }
    var x = Math.round((pad.axes[0] || 0) * 1000);
    var y = Math.round((pad.axes[1] || 0) * 1000);
    if (x !== self.stick[0] || y !== self.stick[1]) {
      self.stick = [x, y];
      Module['_fd_pad_stick'](x, y);
    }
  },
  lost: function () {
    var self = FathomdriftPad;
    self.present = false;
    self.buttons = [];
    self.stick = [0, 0];
    Module['_fd_pad_lost']();
  },
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  window.addEventListener('gamepadconnected', FathomdriftPad.watch);
  window.addEventListener('focus', FathomdriftPad.look);
  FathomdriftPad.look();
});
