// The audio output: an AudioWorklet (moxel-audio.js) that asks for the player's samples as it
// needs them, and this side renders them in the program and hands them over. Browsers let a
// page sound only after a key or a click on it; until then the bar says so. Where there can be
// no sound, the bar says why, and the reader goes on in silence.
import { addWorklet } from "./worklet.js";

export function createAudioOutput({ program, note }) {
  const audio = { context: null, node: null, analyser: null, channels: 1 };
  let problem = "";  // why there is no sound

  function startSound() {
    if (audio.context && audio.context.state !== "running") audio.context.resume().catch(() => {});
  }
  for (const type of ["keydown", "mousedown", "touchstart", "pointerdown"]) {
    window.addEventListener(type, startSound, { capture: true });
  }
  function noteSound() {
    if (problem) {
      note.textContent = problem;
      note.hidden = false;
      return;
    }
    note.hidden = !audio.context || audio.context.state === "running";
  }

  function pull(frames) {
    // The program renders between its own steps; each answer is a fresh buffer per channel.
    const ptr = program._moxel_render_audio(frames);
    const channels = audio.channels;
    const planes = [];
    for (let c = 0; c < channels; ++c) planes.push(new Float32Array(frames));
    if (ptr) {
      const samples = program.HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * channels);
      for (let i = 0, n = 0; i < frames; ++i) {
        for (let c = 0; c < channels; ++c) planes[c][i] = samples[n++] / 32768;
      }
    }
    audio.node.port.postMessage({ planes }, planes.map((p) => p.buffer));
  }

  async function openAudio(rate, channels) {
    let context;
    try {
      context = new AudioContext({ sampleRate: rate, latencyHint: "interactive" });
    } catch (e) {
      context = new AudioContext({ latencyHint: "interactive" });  // the browser's own rate
    }
    audio.context = context;
    audio.channels = channels;
    context.addEventListener("statechange", noteSound);
    noteSound();
    await addWorklet(context);
    if (audio.context !== context) return;  // closed meanwhile
    const node = new AudioWorkletNode(context, "moxel-output", {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels],
      processorOptions: { channels, rate, outputRate: context.sampleRate },
    });
    node.port.onmessage = (e) => { if (audio.node === node && !program.ended) pull(e.data.need); };
    const analyser = new AnalyserNode(context, { fftSize: 2048 });
    node.connect(analyser);
    analyser.connect(context.destination);
    audio.node = node;
    audio.analyser = analyser;
  }

  function close() {
    if (audio.node) audio.node.port.onmessage = null;
    if (audio.context) audio.context.close().catch(() => {});
    audio.context = audio.node = audio.analyser = null;
    noteSound();
  }

  return {
    // False where the browser has no audio worklets; the output opens in the background.
    open(rate, channels) {
      if (typeof AudioContext !== "function" || typeof AudioWorkletNode !== "function") {
        problem = "Sound is unavailable: this browser has no audio worklets. The reader goes on in silence.";
        noteSound();
        return false;
      }
      problem = "";
      openAudio(rate, channels).catch((e) => {
        console.warn("moxel: no audio output:", e);
        problem = `Sound is unavailable: ${e.message} The reader goes on in silence.`;
        close();
      });
      return true;
    },
    close,
    // The loudness of what the page plays now: the root mean square of the last samples.
    level() {
      if (!audio.analyser || audio.context.state !== "running") return 0;
      const data = new Float32Array(audio.analyser.fftSize);
      audio.analyser.getFloatTimeDomainData(data);
      let sum = 0;
      for (const v of data) sum += v * v;
      return Math.sqrt(sum / data.length);
    },
    state() { return audio.context ? audio.context.state : "none"; },
  };
}
