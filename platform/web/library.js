// fsync is a no-op in the web build. In the page, the player's files are written to IndexedDB by
// page.js as soon as the game has renamed one into place, never from inside a system call (which
// would have to wait for IndexedDB, and cannot inside the game's exit); under node, emscripten's
// own fsync of the real file system fails on every file.
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
    return 0;
  },
});
