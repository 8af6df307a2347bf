// The text console, shown in the screen's box before the screen opens and after the program
// ends: the lines the program wrote since it last cleared it, and the cursor on the row below
// them, as a terminal's 25 rows show them. While the console asks, the answers of its
// question are buttons in the answer bar, and its listed answers can be clicked on the console
// too; each types its key through typeKey, as the keyboard would. The bell character rings
// the bell instead of being drawn.
import { createAnswerBar, questionOf } from "./answers.js";
import { createBell } from "./bell.js";

const ROWS = 25;
const BELL = "\x07";

export function createConsole({ element, answerBar, typeKey }) {
  const answers = createAnswerBar({ element: answerBar, typeKey });
  const bell = createBell(element);
  let lines = [];
  let rows = ROWS;  // at the end, the last two rows hold the button to start again
  let ended = false;

  function show() {
    // A terminal scrolls so that the cursor's row is always on the screen: while the cursor
    // shows, the lines take one row less.
    const shown = lines.slice(-(ended ? rows : rows - 1));
    const question = ended ? null : questionOf(shown);
    const listedFrom = question ? question.listedFrom : shown.length;
    element.replaceChildren();
    shown.forEach((line, i) => {
      if (i < listedFrom) {
        element.append(line + "\n");
        return;
      }
      const answer = document.createElement("span");
      answer.className = "answer";
      answer.dataset.key = line[0];
      answer.textContent = line;
      element.append(answer, "\n");
    });
    answers.show(element.hidden ? null : question);
  }
  element.addEventListener("click", (e) => {
    const answer = e.target.closest(".answer");
    if (answer) typeKey(answer.dataset.key);
  });

  show();
  return {
    clear() {
      lines = [];
      show();
    },
    line(text) {
      if (text.includes(BELL)) {
        bell.ring();
        text = text.replaceAll(BELL, "");
      }
      lines.push(text);
      show();
    },
    // Hidden while the screen is shown in its place.
    setHidden(hidden) {
      element.hidden = hidden;
      show();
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
    // Empty again, with its cursor, for the program started again.
    reset() {
      ended = false;
      rows = ROWS;
      lines = [];
      element.classList.remove("quiet");
      show();
    },
  };
}
