// The page's audio output, on the browser's audio thread: it plays the frames the program
// rendered and asks the page for more before they run out, as a sound card's DMA buffer
// asks its interrupt handler.
"use strict";

const CHUNK = 1024;  // frames asked for at a time
const AHEAD = 3;     // chunks kept queued or on their way

class MoxelOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.channels = o.channels;
    // Where the browser would not open the rate the player mixes at, step through the
    // player's frames at the ratio of the two rates.
    this.step = o.rate / o.outputRate;
    this.queue = [];      // chunks, each an array of one Float32Array per channel
    this.position = 0;    // in the first chunk, fractional when resampling
    this.queued = 0;      // frames in the queue
    this.asked = 0;       // frames asked for and not yet here
    this.port.onmessage = (e) => {
      const planes = e.data.planes;
      this.queue.push(planes);
      this.queued += planes[0].length;
      this.asked = Math.max(0, this.asked - planes[0].length);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    for (let i = 0; i < frames; ++i) {
      const chunk = this.queue[0];
      if (!chunk) {
        for (let c = 0; c < out.length; ++c) out[c].fill(0, i);  // ran dry: silence
        break;
      }
      const at = Math.floor(this.position);
      for (let c = 0; c < out.length; ++c) out[c][i] = chunk[Math.min(c, chunk.length - 1)][at];
      this.position += this.step;
      const length = chunk[0].length;
      if (this.position >= length) {
        this.position -= length;
        this.queue.shift();
        this.queued -= length;
      }
    }
    const want = AHEAD * CHUNK * this.step;
    while (this.queued - this.position + this.asked < want) {
      this.port.postMessage({ need: CHUNK });
      this.asked += CHUNK;
    }
    return true;
  }
}

registerProcessor("moxel-output", MoxelOutput);
