// The answers of the question the console asks, as buttons under the screen on every device:
// a mouse, a finger or the Tab key is enough to answer. What the question is and what its
// answers mean is read from the lines the program wrote, as a person reads them: the answers
// it lists under its question ("3  IRQ 5"), or the one it names by a pattern ("...just press
// the x of 2x0..."). Each button types its digit, as the keyboard would.

// An answer the program lists under its question: a digit, two spaces, what it means.
const LISTED = /^([1-9])  (\S.*)$/;
// A question that names its key by its place in a pattern: the x of 2x0.
const PATTERN = /press the (\w) of (\w*?)\1(\w*)/;
// The digits such a question takes: the ports a sound card's jumpers offered, 210h to 280h.
// The console passes over any other key, so offering fewer never types a wrong one.
const PORT_DIGITS = ["1", "2", "3", "4", "5", "6", "7", "8"];

// The question the last lines ask: its title (the nearest line above its answers), the
// answers (each a key and what it means) and where the listed ones start in `lines`; null
// when the last lines ask nothing.
export function questionOf(lines) {
  let from = lines.length;
  while (from > 0 && LISTED.test(lines[from - 1])) --from;
  if (from < lines.length) {
    const answers = lines.slice(from).map((line) => {
      const [, key, label] = LISTED.exec(line);
      return { key, label };
    });
    return { title: titleAbove(lines, from), answers, listedFrom: from };
  }
  const named = lines.length ? PATTERN.exec(lines[lines.length - 1]) : null;
  if (!named) return null;
  const [, , before, after] = named;
  const answers = PORT_DIGITS.map((key) => ({ key, label: `${before}${key}${after}h` }));
  return { title: titleAbove(lines, lines.length - 1), answers, listedFrom: lines.length };
}

function titleAbove(lines, index) {
  for (let i = index - 1; i >= 0; --i) {
    if (lines[i].trim()) return lines[i].trim();
  }
  return "";
}

// The bar of buttons: filled for each new question, empty and hidden while nothing is asked.
export function createAnswerBar({ element, typeKey }) {
  let holds = "";  // the question the buttons answer now
  return {
    show(question) {
      const key = question ? JSON.stringify(question.answers) + question.title : "";
      if (key === holds) return;
      holds = key;
      // A person answering with the keyboard keeps the focus in the bar from one question
      // to the next.
      const hadFocus = element.contains(document.activeElement);
      element.replaceChildren();
      element.hidden = !question;
      if (!question) return;
      const title = document.createElement("span");
      title.className = "question";
      title.id = "answers-question";
      title.textContent = question.title;
      element.setAttribute("aria-labelledby", title.id);
      element.append(title);
      for (const answer of question.answers) {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.key = answer.key;
        const digit = document.createElement("span");
        digit.className = "key";
        digit.textContent = answer.key;
        button.append(digit, ` ${answer.label}`);
        button.addEventListener("click", () => typeKey(answer.key));
        element.append(button);
      }
      if (hadFocus) element.querySelector("button").focus();
    },
  };
}
