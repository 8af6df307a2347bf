// The page around the reader: its parts wired together, and the program (moxel.js) loaded
// with the issue files. The program calls Module.page (web_board.cpp); window.moxelPage is
// what a test or a curious reader can ask of the page.
import { createAudioOutput } from "./audio.js";
import { createConsole } from "./console.js";
import { createEndScreen } from "./end.js";
import { createReading } from "./reading.js";
import { createScreen } from "./screen.js";

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

// The issue files, fetched while the program's module compiles.
const issueFiles = ["glomwick", "wickglom"];
const issueData = Promise.all(issueFiles.map((name) =>
  fetch(name).then((r) => {
    if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
    return r.arrayBuffer();
  })));

// The program's Module: moxel.js takes this object as it finds it and adds its own to it.
const program = {};

const textConsole = createConsole({
  element: $("console"), keypad: $("keypad"),
  typeKey: (key) => program._moxel_console_key(key.charCodeAt(0)),
});
const screen = createScreen({ canvas: $("screen"), reader: $("reader"), fullscreenButton: $("fullscreen") });
const audio = createAudioOutput({ program, note: $("sound-note") });
const endScreen = createEndScreen({ element: $("ended"), restart: $("restart"), screen, textConsole });
const reading = createReading({
  program, layer: $("text-layer"), announcer: $("page-name"),
  searchField: $("search"), searchPanel: $("search-results"), onFollow: () => $("search").blur(),
});
let archive = null;  // glomwick's bytes, for the page's text
const status = $("status");
function setStatus(text) { status.textContent = text; }

const moxelPage = window.moxelPage = {
  audioLevel: () => audio.level(),
  audioState: () => audio.state(),
  screenAt: 0,         // performance.now() when the screen first opened
  frames: 0,           // frames drawn on the canvas
  lastFrameAt: 0,      // performance.now() of the last
  exitCode: null,
  reading: () => reading.state(),
  readingTimes: () => reading.times(),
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
    },
    shown: reading.shown,
    keysPlayed: reading.keysPlayed,
    present(ptr) {
      screen.present(program.HEAPU8, ptr);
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
  preRun: [() => {
    program.addRunDependency("issue");
    issueData.then((buffers) => {
      program.FS.mkdir("/issue");
      issueFiles.forEach((name, i) => program.FS.writeFile(`/issue/${name}`, new Uint8Array(buffers[i])));
      archive = new Uint8Array(buffers[0]);
      program.FS.chdir("/issue");
      program.removeRunDependency("issue");
    }, (e) => {
      setStatus(`The issue files could not be loaded: ${e.message}`);
    });
  }],
  onRuntimeInitialized() {
    setStatus("");
    reading.start(archive);
  },
  onAbort(what) { setStatus(`The reader stopped: ${what}`); },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
});
window.Module = program;

// The program last, as it reads Module when it runs (the page preloads it meanwhile).
const script = document.createElement("script");
script.src = "moxel.js";
document.body.append(script);
