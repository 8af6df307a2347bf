// The text console, shown in the screen's box before the screen opens and after the program
// ends: the lines the program wrote since it last cleared it, the last 25 of them. The answers
// of the question being asked can be tapped or clicked, and on a touch screen, which has no
// keys, the bar holds the digits while the console asks; each types its key through typeKey,
// as the keyboard would.
const ROWS = 25;
// An answer the program lists under its question ("1  12 KHz" and so on).
const ANSWER = /^[1-9]  \S/;

export function createConsole({ element, keypad, typeKey }) {
  let lines = [];
  let rows = ROWS;  // at the end, the last two rows hold the button to start again
  let ended = false;
  let touched = matchMedia("(pointer: coarse)").matches;

  function show() {
    const shown = lines.slice(-rows);
    // Only the answers listed last belong to the question being asked.
    let answersFrom = shown.length;
    while (!ended && answersFrom > 0 && ANSWER.test(shown[answersFrom - 1])) --answersFrom;
    element.replaceChildren();
    shown.forEach((line, i) => {
      if (i < answersFrom) {
        element.append(line + "\n");
        return;
      }
      const answer = document.createElement("span");
      answer.className = "answer";
      answer.dataset.key = line[0];
      answer.textContent = line;
      element.append(answer, "\n");
    });
    showKeypad();
  }
  element.addEventListener("click", (e) => {
    const answer = e.target.closest(".answer");
    if (answer) typeKey(answer.dataset.key);
  });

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
  window.addEventListener("touchstart", () => { touched = true; showKeypad(); }, { capture: true, passive: true });
  function showKeypad() {
    keypad.hidden = !touched || element.hidden || lines.length === 0 || ended;
  }

  show();
  return {
    clear() {
      lines = [];
      show();
    },
    line(text) {
      lines.push(text);
      show();
    },
    // Hidden while the screen is shown in its place.
    setHidden(hidden) {
      element.hidden = hidden;
      showKeypad();
    },
    // The end: the last lines and `message` below them, two rows left free, nothing more to
    // answer and no cursor.
    end(message) {
      ended = true;
      lines.push("", message);
      rows = ROWS - 2;
      element.hidden = false;
      element.classList.add("quiet");
      show();
    },
  };
}
