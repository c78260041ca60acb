// fsync is a no-op in the page: the player's files are written to IndexedDB by page.js as soon
// as the game has renamed one into place, never from inside a system call (which would have to
// wait for IndexedDB, and cannot inside the game's exit).
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
    return 0;
  },
});
