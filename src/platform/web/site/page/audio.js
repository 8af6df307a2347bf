// The audio output: an AudioWorklet (moxel-audio.js) that asks for the player's samples as it
// needs them, and this side renders them in the program and hands them over. Browsers let a
// page sound only after a key or a click on it; until then the bar says so. Where there can be
// no sound, the bar says why, and the reader goes on in silence.
import { addWorklet } from "./worklet.js";

export function createAudioOutput({ program, note }) {
  // `spare`: played blocks the worklet gave back, for the next ones; `dry`: render quanta it
  // found nothing to play in.
  const audio = { context: null, node: null, analyser: null, channels: 1, spare: [], dry: 0 };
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

  // The program renders a block between its own steps, as float planes (one a channel) in
  // its own memory; they are copied in one go into a buffer the worklet gave back after
  // playing it, and handed over with it: no allocation and no loop over the samples here.
  function feed(node, { need, spent, dry }) {
    if (spent) audio.spare.push(spent);
    audio.dry += dry || 0;
    if (!need) return;
    const length = need * audio.channels;
    let planes = audio.spare.pop();
    if (!planes || planes.length !== length) planes = new Float32Array(length);
    const ptr = program._moxel_render_audio(need);
    if (ptr) planes.set(program.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + length));
    else planes.fill(0);
    node.port.postMessage({ planes, frames: need }, [planes.buffer]);
  }

  // A block is a tenth of a second or so: 4096 frames at 44 KHz.
  function blockFrames(rate) { return 2 ** Math.round(Math.log2(rate / 10)); }

  async function openAudio(rate, channels) {
    // The output keeps blocks queued ahead anyway, so the browser may play in its largest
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
    await addWorklet(context);
    if (audio.context !== context) return;  // closed meanwhile
    const node = new AudioWorkletNode(context, "moxel-output", {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels],
      processorOptions: { channels, rate, outputRate: context.sampleRate, blockFrames: blockFrames(rate) },
    });
    node.port.onmessage = (e) => { if (audio.node === node && !program.ended) feed(node, e.data); };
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
    audio.spare = [];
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
    // Render quanta the output found nothing queued in since it began playing.
    underruns() { return audio.dry; },
  };
}
