// The end screen: the console again, its last lines and the program's exit code, and below
// them a button to start the reader again (`onRestart`, from the files the page keeps).
export function createEndScreen({ element, restart, screen, textConsole, onRestart }) {
  restart.addEventListener("click", () => {
    element.hidden = true;
    textConsole.reset();
    onRestart();
  });
  return {
    show(code) {
      screen.setShown(false);
      textConsole.end(`The reader has ended (exit code ${code}).`);
      element.hidden = false;
      restart.focus();
    },
  };
}
