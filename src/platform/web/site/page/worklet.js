// The audio worklet's script (moxel-audio.js), fetched once and kept as a blob: every start of
// the program opens a new audio context, and none of them fetches it again. When it cannot be
// had, the error says which file and why, in a sentence for the page.
const NAME = "moxel-audio.js";
let kept = null;

async function fetchWorklet() {
  let response;
  try {
    response = await fetch(NAME);
  } catch (e) {
    throw new Error(`${NAME}, the audio output, could not be fetched: the network did not answer (${e.message}).`);
  }
  if (!response.ok) {
    throw new Error(`${NAME}, the audio output, could not be fetched: the server answered ${response.status} ${response.statusText}`.trim() + ".");
  }
  return URL.createObjectURL(new Blob([await response.text()], { type: "text/javascript" }));
}

// Adds the worklet to `context`.
export async function addWorklet(context) {
  kept ??= fetchWorklet().catch((e) => {
    kept = null;  // fetched again next time
    throw e;
  });
  const url = await kept;
  try {
    await context.audioWorklet.addModule(url);
  } catch (e) {
    throw new Error(`${NAME}, the audio output, could not be run (${e.message}).`);
  }
}
