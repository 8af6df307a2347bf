// Loading and starting the program: the issue files, the program's script (moxel.js, which
// defines createMoxel) and its WebAssembly (moxel.wasm), all fetched at once, each kept once
// it is in. The program starts when all four are. A file that cannot be fetched or compiled
// is named on the screen with the reason, and Try again fetches what is still missing.
// Starting again makes a new program from what is kept: no request goes out.
const FILES = {
  "glomwick": "the issue's archive",
  "wickglom": "the player driver",
  "moxel.js": "the program's script",
  "moxel.wasm": "the program",
};
const ISSUE_FILES = ["glomwick", "wickglom"];

class FileProblem extends Error {
  constructor(file, reason) {
    super(`${file}, ${FILES[file]}, ${reason}.`);
    this.file = file;
  }
}

// `again`: a second try, past whatever the browser's cache kept of the first.
async function fetchFile(name, again) {
  let response;
  try {
    response = await fetch(name, again ? { cache: "no-cache" } : undefined);
  } catch (e) {
    throw new FileProblem(name, `could not be fetched: the network did not answer (${e.message})`);
  }
  if (!response.ok) {
    throw new FileProblem(name, `could not be fetched: the server answered ${response.status} ${response.statusText}`.trim());
  }
  return response;
}

async function loadIssueFile(name, again) {
  const response = await fetchFile(name, again);
  try {
    return await response.arrayBuffer();
  } catch (e) {
    throw new FileProblem(name, `could not be fetched whole (${e.message})`);
  }
}

// Compiled while it downloads where the server names its type, as browsers require for that.
async function compileProgram(name, again) {
  const response = await fetchFile(name, again);
  try {
    if ((response.headers.get("Content-Type") || "").startsWith("application/wasm")) {
      return await WebAssembly.compileStreaming(response);
    }
    return await WebAssembly.compile(await response.arrayBuffer());
  } catch (e) {
    throw new FileProblem(name, `could not be compiled (${e.name}: ${e.message})`);
  }
}

// The script run from its fetched text, so that its own failure can be told from the
// network's: the factory it defines is kept.
async function runScript(name, again) {
  const text = await (await fetchFile(name, again)).text();
  const url = URL.createObjectURL(new Blob([text], { type: "text/javascript" }));
  let error = null;
  const noteError = (e) => {
    if (e.filename !== url) return;
    error = e.message.replace(/^Uncaught /, "");
    e.preventDefault();  // said on the page instead
  };
  window.addEventListener("error", noteError);
  try {
    await new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new FileProblem(name, "could not be run"));
      document.head.append(script);
    });
  } finally {
    window.removeEventListener("error", noteError);
    URL.revokeObjectURL(url);
  }
  if (error) throw new FileProblem(name, `could not be run (${error})`);
  if (typeof window.createMoxel !== "function") throw new FileProblem(name, "could not be run: it defines no program");
  return window.createMoxel;
}

const LOADERS = { "glomwick": loadIssueFile, "wickglom": loadIssueFile, "moxel.js": runScript, "moxel.wasm": compileProgram };

// `program`: the page's settings for the program (its Module); `failure`: the screen's
// failure message; `setStatus`: the bar's status; `onStarted(instance, archive)`: the
// program createMoxel made runs (its exports and memory are there to use); `archive` is the
// issue's archive as the page fetched it.
export function createLoader({ program, failure, setStatus, onStarted }) {
  const kept = new Map();
  let own = null;  // the page's own settings, left in `program` from one start to the next

  async function begin(again = false) {
    const results = await Promise.allSettled(Object.keys(FILES).map(async (name) => {
      if (!kept.has(name)) kept.set(name, await LOADERS[name](name, again));
    }));
    const problems = results.filter((r) => r.status === "rejected").map((r) => r.reason.message);
    if (problems.length) {
      setStatus("");
      failure.show("The reader could not start.", problems, () => begin(true));
      return;
    }
    start();
  }

  function start() {
    // What the last program added to its Module goes; the page's own settings stay.
    own ??= new Set(Object.keys(program));
    for (const key of Object.keys(program)) {
      if (!own.has(key)) delete program[key];
    }
    const wasm = kept.get("moxel.wasm");
    program.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), (e) => {
        // A script and a WebAssembly of two different builds: both are fetched again.
        kept.delete("moxel.js");
        kept.delete("moxel.wasm");
        setStatus("");
        failure.show("The reader could not start.",
                     [`moxel.wasm, the program, does not fit moxel.js, its script (${e.message}).`], () => begin(true));
      });
      return {};
    };
    program.preRun = [() => {
      program.FS.mkdir("/issue");
      for (const name of ISSUE_FILES) program.FS.writeFile(`/issue/${name}`, new Uint8Array(kept.get(name)));
      program.FS.chdir("/issue");
    }];
    kept.get("moxel.js")(program).then(
      (instance) => onStarted(instance, new Uint8Array(kept.get("glomwick"))),
      () => {});  // an abort is reported through onAbort
  }

  return {
    begin,
    // The program again from its start, with the files kept.
    restart: start,
  };
}
