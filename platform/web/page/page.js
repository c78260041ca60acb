// The game in its page: the canvas, the keys, the focus, the player's files in IndexedDB and, for
// the tests, a corpus replay verified inside the page (index.html?replay=NAME).
var qorvPage = (typeof window !== 'undefined' && window.qorvPage) || {};
Module['canvas'] = document.getElementById('screen');
Module.qorvInput = [];
Module.qorvLog = [];
Module['print'] = function (text) {
  Module.qorvLog.push(text);
  console.log(text);
};
Module['printErr'] = function (text) {
  Module.qorvLog.push(text);
  console.warn(text);
};

// SDL key numbers of the keys the game knows (and the common others), by the key's place.
(function () {
  var keys = {
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276, Space: 32, ControlLeft: 306,
    ControlRight: 305, ShiftLeft: 304, ShiftRight: 303, AltLeft: 308, AltRight: 307, Escape: 27,
    Enter: 13, NumpadEnter: 271, Backspace: 8, Tab: 9, Delete: 127, Insert: 277, Home: 278, End: 279,
    PageUp: 280, PageDown: 281, Equal: 61, Minus: 45, NumpadAdd: 270, NumpadSubtract: 269,
    Comma: 44, Period: 46, Slash: 47, Semicolon: 59, Quote: 39, BracketLeft: 91, BracketRight: 93,
    Backslash: 92, Backquote: 96,
  };
  for (var i = 1; i <= 15; i++) keys['F' + i] = 281 + i;
  for (var d = 0; d <= 9; d++) { keys['Digit' + d] = 48 + d; keys['Numpad' + d] = 256 + d; }
  for (var c = 0; c < 26; c++) keys['Key' + String.fromCharCode(65 + c)] = 97 + c;
  function key(down) {
    return function (event) {
      var sym = keys[event.code];
      if (sym === undefined) return;
      // The page neither scrolls nor switches anything on the game's keys.
      event.preventDefault();
      if (down && event.repeat) return;
      Module.qorvInput.push([0, sym, down ? 1 : 0]);
    };
  }
  window.addEventListener('keydown', key(true));
  window.addEventListener('keyup', key(false));
  window.addEventListener('blur', function () { Module.qorvInput.push([1, 0, 0]); });
  window.addEventListener('focus', function () { Module.qorvInput.push([1, 0, 1]); });
  document.addEventListener('visibilitychange', function () {
    Module.qorvInput.push([1, 0, document.hidden ? 0 : 1]);
  });
})();

// The window's close button of the desktop: the game ends as it would there (and writes its files).
Module.qorvQuit = function () {
  Module.qorvInput.push([2, 0, 0]);
};

// The player's files (high-score table, settings, last session) live in IndexedDB: read before the
// game starts, and written back whenever the game has renamed a new file into place and when it ends.
var saveFolder = '/save';
var saving = false;
var saveAgain = false;
// Who waits for a write: those that asked while one was under way wait for the next, which holds their change.
var waiting = [];
function persist(done) {
  if (done) waiting.push(done);
  if (saving) { saveAgain = true; return; }
  saving = true;
  var written = waiting;
  waiting = [];
  FS.syncfs(false, function (err) {
    saving = false;
    if (err) console.warn('QORV: saving to IndexedDB failed: ' + err);
    written.forEach(function (f) { f(); });
    if (saveAgain) { saveAgain = false; persist(); }
  });
}
Module.qorvPersist = persist;

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV.SDL_VIDEODRIVER = 'web';
  ENV.SDL_AUDIODRIVER = 'web';
  ENV.XDG_DATA_HOME = saveFolder;
  ENV.HOME = saveFolder;
  FS.mkdir(saveFolder);
  FS.mount(IDBFS, {}, saveFolder);
  addRunDependency('qorv-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('QORV: reading IndexedDB failed: ' + err);
    removeRunDependency('qorv-save');
  });
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    if (String(to).indexOf(saveFolder + '/') === 0) setTimeout(persist, 0);
    return result;
  };
  // For the tests (index.html?frames): the last frames shown are kept, and each screenshot (F12)
  // gets a copy of them by its file's name, to find the game's screen among what the page showed.
  if (/[?&]frames\b/.test(location.search)) {
    var recent = Module.qorvRecentFrames = [];
    var put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image) {
      recent.push(new Uint8ClampedArray(image.data));
      if (recent.length > 16) recent.shift();
      return put.apply(this, arguments);
    };
    Module.qorvShots = {};
    // Only as the game writes the file: reading it back opens and closes it too, frames later.
    var close = FS.close;
    FS.close = function (stream) {
      var written = (stream.flags & 3) !== 0;
      var result = close.apply(this, arguments);
      var shot = /\/(QORV\d+\.bmp)$/.exec(stream.path || '');
      if (shot && written) Module.qorvShots[shot[1]] = recent.slice();
      return result;
    };
  }
  // A replay to verify: fetched by the page before the game's script, given as its arguments.
  if (qorvPage.replay) FS.writeFile('/' + qorvPage.replay.name, qorvPage.replay.bytes);
});

Module['onExit'] = function (status) {
  persist(function () { Module.qorvExit = status; if (qorvPage.ended) qorvPage.ended(status); });
};
Module['onAbort'] = function (what) {
  Module.qorvError = 'the game stopped: ' + what;
  if (qorvPage.ended) qorvPage.ended(-1);
};
