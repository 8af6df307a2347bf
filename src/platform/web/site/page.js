// The page around the reader: the text console, the canvas, full screen, the audio output
// and the end screen. The program (moxel.js) calls Module.page; the rest is the page's own.
"use strict";

(function () {
  const ROWS = 25;
  const $ = (id) => document.getElementById(id);
  const consoleEl = $("console"), screenEl = $("screen"), endedEl = $("ended");
  const statusEl = $("status"), soundNote = $("sound-note"), reader = $("reader");
  const params = new URLSearchParams(location.search);

  // The issue files, fetched while the program's module compiles.
  const issueFiles = ["glomwick", "wickglom"];
  const issueData = Promise.all(issueFiles.map((name) =>
    fetch(name).then((r) => {
      if (!r.ok) throw new Error(`${name}: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    })));

  // The text console: the lines written since the last clear, the last 25 shown.
  let lines = [];
  let rows = ROWS;  // at the end, the last two rows hold the button to start again
  // The answers listed last ("1  12 KHz" and so on, the question being asked) can be tapped
  // or clicked: each types its digit, as the key would.
  const ANSWER = /^[1-9]  \S/;
  function showConsole() {
    const shown = lines.slice(-rows);
    let answersFrom = shown.length;
    while (!window.Module?.ended && answersFrom > 0 && ANSWER.test(shown[answersFrom - 1])) --answersFrom;
    consoleEl.replaceChildren();
    shown.forEach((line, i) => {
      if (i < answersFrom) {
        consoleEl.append(line + "\n");
        return;
      }
      const answer = document.createElement("span");
      answer.className = "answer";
      answer.dataset.key = line[0];
      answer.textContent = line;
      consoleEl.append(answer, "\n");
    });
    showKeypad();
  }
  function typeKey(key) { Module._moxel_console_key(key.charCodeAt(0)); }
  consoleEl.addEventListener("click", (e) => {
    const answer = e.target.closest(".answer");
    if (answer) typeKey(answer.dataset.key);
  });

  // A touch screen has no keys: while the console asks, the bar holds the digits.
  const keypad = $("keypad");
  for (let d = 1; d <= 9; ++d) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = String(d);
    button.addEventListener("click", (e) => {
      typeKey(String(d));
      e.currentTarget.blur();  // typed keys stay with the console
    });
    keypad.append(button);
  }
  let touched = matchMedia("(pointer: coarse)").matches;
  window.addEventListener("touchstart", () => { touched = true; showKeypad(); }, { capture: true, passive: true });
  function showKeypad() {
    keypad.hidden = !touched || consoleEl.hidden || lines.length === 0 || window.Module?.ended === true;
  }

  // The canvas: one ImageData the size of the screen, filled from the program's memory.
  const context = screenEl.getContext("2d", { alpha: false });
  const image = context.createImageData(640, 480);

  // The audio output: an AudioWorklet that pulls the player's samples from the program.
  // `spare`: played blocks the worklet gave back, for the next ones; `dry`: render quanta
  // it found nothing to play in.
  const audio = { context: null, node: null, analyser: null, channels: 1, spare: [], dry: 0 };

  function setStatus(text) { statusEl.textContent = text; }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else reader.requestFullscreen().catch(() => {});
  }
  $("fullscreen").addEventListener("click", (e) => {
    toggleFullscreen();
    e.currentTarget.blur();  // keys stay with the reader, not with the button
  });
  $("restart").addEventListener("click", () => location.reload());
  screenEl.addEventListener("contextmenu", (e) => e.preventDefault());

  // Browsers let a page sound only after a key or a click on it.
  function startSound() {
    if (audio.context && audio.context.state !== "running") audio.context.resume().catch(() => {});
  }
  for (const type of ["keydown", "mousedown", "touchstart", "pointerdown"]) {
    window.addEventListener(type, startSound, { capture: true });
  }
  function noteSound() {
    soundNote.hidden = !audio.context || audio.context.state === "running";
  }

  // --- The audio output's feed: one block a request ---
  // The program renders a block between its own steps, as float planes in its own memory;
  // they are copied in one go into a buffer the worklet gave back after playing it, and
  // handed over with it. No allocation and no loop over the samples here.
  function audioBlockFrames(rate) {
    return 2 ** Math.round(Math.log2(rate / 10));  // a tenth of a second or so: 4096 at 44 KHz
  }
  function feed(node, { need, spent, dry }) {
    if (spent) audio.spare.push(spent);
    audio.dry += dry || 0;
    if (!need) return;
    const length = need * audio.channels;
    let planes = audio.spare.pop();
    if (!planes || planes.length !== length) planes = new Float32Array(length);
    const ptr = Module._moxel_render_audio(need);
    if (ptr) planes.set(Module.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + length));
    else planes.fill(0);
    node.port.postMessage({ planes, frames: need }, [planes.buffer]);
  }
  // --- end of the audio output's feed ---

  async function openAudio(rate, channels) {
    // The output keeps blocks queued ahead anyway: the browser may play in its largest
    // buffers (a fifth of a second in Chromium), which wake its audio threads a tenth as often.
    const latencyHint = 0.2;
    let context;
    try {
      context = new AudioContext({ sampleRate: rate, latencyHint });
    } catch (e) {
      context = new AudioContext({ latencyHint });  // the browser's own rate
    }
    audio.context = context;
    audio.channels = channels;
    context.addEventListener("statechange", noteSound);
    noteSound();
    await context.audioWorklet.addModule("moxel-audio.js");
    if (audio.context !== context) return;  // closed meanwhile
    const node = new AudioWorkletNode(context, "moxel-output", {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels],
      processorOptions: { channels, rate, outputRate: context.sampleRate, blockFrames: audioBlockFrames(rate) },
    });
    node.port.onmessage = (e) => { if (audio.node === node && !Module.ended) feed(node, e.data); };
    const analyser = new AnalyserNode(context, { fftSize: 2048 });
    node.connect(analyser);
    analyser.connect(context.destination);
    audio.node = node;
    audio.analyser = analyser;
  }

  function closeAudio() {
    if (audio.node) audio.node.port.onmessage = null;
    if (audio.context) audio.context.close().catch(() => {});
    audio.context = audio.node = audio.analyser = null;
    audio.spare = [];
    noteSound();
  }

  // What a test or a curious reader can ask of the page.
  window.moxelPage = {
    // The loudness of what the page plays now: the root mean square of the last samples.
    audioLevel() {
      if (!audio.analyser || audio.context.state !== "running") return 0;
      const data = new Float32Array(audio.analyser.fftSize);
      audio.analyser.getFloatTimeDomainData(data);
      let sum = 0;
      for (const v of data) sum += v * v;
      return Math.sqrt(sum / data.length);
    },
    audioState() { return audio.context ? audio.context.state : "none"; },
    // Render quanta the output found nothing queued in since it began playing.
    audioUnderruns() { return audio.dry; },
    screenAt: 0,         // performance.now() when the screen first opened
    frames: 0,           // frames drawn on the canvas
    lastFrameAt: 0,      // performance.now() of the last
    exitCode: null,
  };

  window.Module = {
    page: {
      keysAhead: params.get("keys") || "",
      consoleClear() { lines = []; showConsole(); },
      consoleLine(text) { lines.push(text); showConsole(); },
      showScreen(shown) {
        if (shown && !window.moxelPage.screenAt) window.moxelPage.screenAt = performance.now();
        screenEl.hidden = !shown;
        consoleEl.hidden = shown;
        showKeypad();
        if (shown) screenEl.focus();
      },
      present(ptr) {
        image.data.set(Module.HEAPU8.subarray(ptr, ptr + 640 * 480 * 4));
        context.putImageData(image, 0, 0);
        window.moxelPage.frames++;
        window.moxelPage.lastFrameAt = performance.now();
      },
      audioOpen(rate, channels) {
        if (typeof AudioContext !== "function" || typeof AudioWorkletNode !== "function") return false;
        openAudio(rate, channels).catch((e) => { console.error("moxel: no audio output:", e); closeAudio(); });
        return true;
      },
      audioClose: closeAudio,
      toggleFullscreen,
      ended(code) {
        Module.ended = true;
        closeAudio();
        lines.push("", `The reader has ended (exit code ${code}).`);
        rows = ROWS - 2;
        screenEl.hidden = true;
        consoleEl.hidden = false;
        consoleEl.classList.add("quiet");
        showConsole();
        showKeypad();
        endedEl.hidden = false;
        $("restart").focus();
        setStatus("");
        window.moxelPage.exitCode = code;
      },
    },
    preRun: [() => {
      Module.addRunDependency("issue");
      issueData.then((buffers) => {
        Module.FS.mkdir("/issue");
        issueFiles.forEach((name, i) => Module.FS.writeFile(`/issue/${name}`, new Uint8Array(buffers[i])));
        Module.FS.chdir("/issue");
        Module.removeRunDependency("issue");
      }, (e) => {
        setStatus(`The issue files could not be loaded: ${e.message}`);
      });
    }],
    onRuntimeInitialized() { setStatus(""); },
    onAbort(what) { setStatus(`The reader stopped: ${what}`); },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  showConsole();
})();
