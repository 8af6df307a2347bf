// The end screen: the console again, its last lines and the program's exit code, and below
// them a button to start the reader again.
export function createEndScreen({ element, restart, screen, textConsole }) {
  restart.addEventListener("click", () => location.reload());
  return {
    show(code) {
      screen.setShown(false);
      textConsole.end(`The reader has ended (exit code ${code}).`);
      element.hidden = false;
      restart.focus();
    },
  };
}
