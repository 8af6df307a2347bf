// The page's audio output, on the browser's audio thread: it plays the blocks the program
// rendered and asks the page for the next one before they run out, as a sound card's DMA
// buffer asks its interrupt handler.
//
// A block is a few thousand frames (a tenth of a second or so) of float planes, one a
// channel; the page copies each from the program's memory in one go into a buffer this side
// gave back after playing it, so no block costs an allocation or a loop over its samples on
// the page. Three blocks are kept queued or on their way: the page's main thread may be busy
// for a fifth of a second before the sound runs dry.
"use strict";

const AHEAD = 3;  // blocks kept queued or on their way

class MoxelOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.channels = o.channels;
    this.blockFrames = o.blockFrames;
    // Where the browser would not open the rate the player mixes at, step through the
    // player's frames at the ratio of the two rates.
    this.step = o.rate / o.outputRate;
    this.queue = [];      // blocks: { planes: Float32Array, frames }
    this.position = 0;    // in the first block, fractional when resampling
    this.queued = 0;      // frames in the queue
    this.asked = 0;       // frames asked for and not yet here
    this.played = [];     // blocks played, to go back to the page for the next ones
    this.started = false;
    this.dry = 0;         // render quanta that found nothing to play, since the last report
    this.port.onmessage = (e) => {
      const { planes, frames } = e.data;
      this.queue.push({ planes, frames });
      this.queued += frames;
      this.asked = Math.max(0, this.asked - frames);
      this.started = true;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    let i = 0;
    while (i < frames) {
      const block = this.queue[0];
      if (!block) {
        for (let c = 0; c < out.length; ++c) out[c].fill(0, i);  // ran dry: silence
        if (this.started) ++this.dry;
        break;
      }
      const last = this.channels - 1;  // a mono player's one plane feeds every output channel
      if (this.step === 1) {
        // The player's own rate: whole runs copied at once.
        const n = Math.min(frames - i, block.frames - this.position);
        for (let c = 0; c < out.length; ++c) {
          const from = Math.min(c, last) * block.frames + this.position;
          out[c].set(block.planes.subarray(from, from + n), i);
        }
        i += n;
        this.position += n;
      } else {
        for (; i < frames && this.position < block.frames; ++i, this.position += this.step) {
          const at = Math.floor(this.position);
          for (let c = 0; c < out.length; ++c) out[c][i] = block.planes[Math.min(c, last) * block.frames + at];
        }
      }
      if (this.position >= block.frames) {
        this.position -= block.frames;
        this.queue.shift();
        this.queued -= block.frames;
        this.played.push(block.planes);
      }
    }
    while (this.queued - this.position + this.asked < AHEAD * this.blockFrames) {
      const spent = this.played.pop();
      this.port.postMessage({ need: this.blockFrames, spent, dry: this.dry }, spent ? [spent.buffer] : []);
      this.dry = 0;
      this.asked += this.blockFrames;
    }
    return true;
  }
}

registerProcessor("moxel-output", MoxelOutput);
