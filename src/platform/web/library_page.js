// The program's waits on the page (web_board.cpp), as a library of the program's JavaScript
// (--js-library), which can name the runtime's functions it needs.
mergeInto(LibraryManager.library, {
  // Back to the browser for `ms`, or, for a wait on input (`onInput`), until an input
  // event's handler calls page_wake first. Between events nothing of the program runs: a
  // page at rest costs nothing while nothing can change. The program resumes from the
  // browser's own task (the timer, or a microtask after the event's handler has returned),
  // never from inside a handler, and through callUserCallback, which lets the program end
  // there as it may after emscripten_sleep.
  page_wait__deps: ["$callUserCallback", "$runtimeKeepalivePush", "$runtimeKeepalivePop"],
  page_wait: function(ms, onInput) {
    Asyncify.handleSleep((resume) => {
      runtimeKeepalivePush();
      let waiting = true;
      const end = () => {
        if (!waiting) return;  // the deadline and an event both came
        waiting = false;
        clearTimeout(timer);
        if (Module.pageWake === wake) Module.pageWake = null;
        Module.waitsEnded = (Module.waitsEnded || 0) + 1;  // counted for the page's benchmark
        runtimeKeepalivePop();
        callUserCallback(resume);
      };
      const wake = () => queueMicrotask(end);
      const timer = setTimeout(end, ms);
      if (onInput) Module.pageWake = wake;
    });
  },

  // From an input event's handler, or the page's own buttons: a wait on input ends.
  page_wake: function() {
    if (Module.pageWake) Module.pageWake();
  },
});
