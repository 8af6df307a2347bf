// The page around the reader: its parts wired together, and the program (moxel.js) loaded
// with the issue files (loader.js). The program calls Module.page (web_board.cpp);
// window.moxelPage is what a test or a curious reader can ask of the page.
import { createActionBar } from "./actions.js";
import { createAudioOutput } from "./audio.js";
import { createConsole } from "./console.js";
import { keepControlKeys } from "./controls.js";
import { createEndScreen } from "./end.js";
import { createFailure } from "./failure.js";
import { createLoader } from "./loader.js";
import { keepOffline } from "./offline.js";
import { createPictureButton } from "./picture.js";
import { createReading } from "./reading.js";
import { createScreen } from "./screen.js";

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// The program's Module: createMoxel takes this object as it finds it and adds its own to it.
const program = {};

const textConsole = createConsole({
  element: $("console"), answerBar: $("answers"),
  typeKey: (key) => program._moxel_console_key(key.charCodeAt(0)),
});
const screen = createScreen({ canvas: $("screen"), reader: $("reader"), fullscreenButton: $("fullscreen") });
const audio = createAudioOutput({ program, note: $("sound-note") });
const endScreen = createEndScreen({
  element: $("ended"), restart: $("restart"), screen, textConsole,
  onRestart() {
    moxelPage.exitCode = null;
    loader.restart();
  },
});
const reading = createReading({
  layer: $("text-layer"), announcer: $("page-name"),
  searchField: $("search"), searchPanel: $("search-results"), onFollow: () => $("search").blur(),
});
const status = $("status");
function setStatus(text) { status.textContent = text; }
const failure = createFailure({ element: $("failure"), text: $("failure-text"), retry: $("retry") });
const loader = createLoader({
  program, failure, setStatus,
  onStarted(instance, archive) {
    reading.start(instance, archive);
    keepOffline();
  },
});
const actionBar = createActionBar({ element: $("actions"), reader: $("reader"), tapKey: (usage) => program._moxel_tap_key(usage) });
const picture = createPictureButton({ button: $("save-picture"), canvas: $("screen") });
keepControlKeys();

const moxelPage = window.moxelPage = {
  audioLevel: () => audio.level(),
  audioState: () => audio.state(),
  audioUnderruns: () => audio.underruns(),
  screenAt: 0,         // performance.now() when the screen first opened
  frames: 0,           // frames drawn on the canvas
  lastFrameAt: 0,      // performance.now() of the last
  exitCode: null,
  reading: () => reading.state(),
  readingTimes: () => reading.times(),
  waitsEnded: () => program.waitsEnded ?? 0,  // the program's waits ended so far (library_page.js)
};

Object.assign(program, {
  page: {
    keysAhead: params.get("keys") || "",
    consoleClear: textConsole.clear,
    consoleLine: textConsole.line,
    showScreen(shown) {
      if (shown && !moxelPage.screenAt) moxelPage.screenAt = performance.now();
      screen.setShown(shown);
      textConsole.setHidden(shown);
      if (!shown) reading.screenClosed();
      actionBar.setScreenShown(shown);
      picture.setShown(shown);
    },
    shown: reading.shown,
    keysPlayed: reading.keysPlayed,
    present(ptr, first, end) {
      screen.present(program.HEAPU8, ptr, first, end);
      moxelPage.frames++;
      moxelPage.lastFrameAt = performance.now();
    },
    audioOpen: audio.open,
    audioClose: audio.close,
    toggleFullscreen: screen.toggleFullscreen,
    // The program has closed its audio on its way out.
    ended(code) {
      program.ended = true;
      endScreen.show(code);
      setStatus("");
      moxelPage.exitCode = code;
    },
  },
  onRuntimeInitialized() { setStatus(""); },
  onAbort(what) {
    setStatus("");
    failure.show("The reader stopped.", [String(what)], () => location.reload());
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
});
loader.begin();
