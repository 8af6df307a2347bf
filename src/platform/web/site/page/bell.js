// The console's bell, as a terminal rings it: a short beep where the page may sound, and
// where it may not (nobody has pressed a key or clicked on it yet, so the browser keeps it
// silent) a flash of the console instead. Each ring is announced to the page as a "moxel-bell"
// event whose detail says which it was.
const PITCH = 880;      // Hz
const LENGTH = 0.15;    // seconds
const LOUDNESS = 0.15;  // of full scale: a square wave is loud

export function createBell(element) {
  let context = null;  // its own, so that it rings after the program has closed its audio

  function maySound() {
    if (typeof AudioContext !== "function") return false;
    // Without the user activation API, a context that starts running tells the same.
    return !navigator.userActivation || navigator.userActivation.hasBeenActive;
  }

  function beep() {
    context ??= new AudioContext();
    if (context.state !== "running") context.resume().catch(() => {});
    const start = context.currentTime + 0.01;
    const tone = new OscillatorNode(context, { type: "square", frequency: PITCH });
    const gain = new GainNode(context, { gain: LOUDNESS });
    // A short fade at each end keeps it from clicking.
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(LOUDNESS, start + 0.005);
    gain.gain.setValueAtTime(LOUDNESS, start + LENGTH - 0.01);
    gain.gain.linearRampToValueAtTime(0, start + LENGTH);
    tone.connect(gain).connect(context.destination);
    tone.start(start);
    tone.stop(start + LENGTH);
  }

  function flash() {
    element.classList.remove("bell");
    void element.offsetWidth;  // a ring right after the last one flashes again
    element.classList.add("bell");
  }
  element.addEventListener("animationend", (e) => {
    if (e.animationName === "bell") element.classList.remove("bell");
  });

  return {
    ring() {
      let how = "flash";
      if (maySound()) {
        try {
          beep();
          how = "beep";
        } catch (e) {
          console.warn("moxel: the bell cannot sound:", e);
        }
      }
      if (how === "flash") flash();
      element.dispatchEvent(new CustomEvent("moxel-bell", { bubbles: true, detail: how }));
    },
  };
}
