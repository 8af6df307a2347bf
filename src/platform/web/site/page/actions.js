// On a touch screen, under the screen, the control panel's eight actions as buttons a finger
// can hit, and Enter to open the selected row: on a phone the panel's buttons are a third of a
// finger wide and a contents row a sixth of one high, and a touch screen has no keys. Each
// button sends its key as a tap of the key (pressed and let go), through the same path as the
// keyboard's keys; the panel on the screen works as before.
const ACTIONS = [
  // [key cap, USB usage, what it does]
  ["F1", 58, "Tune 1"],
  ["F2", 59, "Tune 2"],
  ["F3", 60, "Music off"],
  ["\u2190", 80, "Previous"],
  ["\u2191", 82, "Up"],
  ["\u2193", 81, "Down"],
  ["\u2192", 79, "Next"],
  ["Enter", 40, "Open"],
  ["Esc", 41, "Exit"],
];

export function createActionBar({ element, reader, tapKey }) {
  for (const [cap, usage, what] of ACTIONS) {
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.usage = String(usage);
    const key = document.createElement("span");
    key.className = "key";
    key.textContent = cap;
    button.append(key, " ", what);
    button.addEventListener("click", () => tapKey(usage));
    element.append(button);
  }

  // A touch screen: a coarse pointer, or the first touch on a device that also has a mouse.
  let touch = false;
  let screenShown = false;
  function update() {
    reader.classList.toggle("touch", touch);
    element.hidden = !(touch && screenShown);
  }
  if (matchMedia("(pointer: coarse)").matches) touch = true;
  // The bar comes once the first touch is over, and every handler has had it where it was:
  // appearing under the screen moves the screen.
  const touched = () => {
    if (touch) return;
    touch = true;
    setTimeout(update);
  };
  window.addEventListener("touchend", touched, { passive: true });
  window.addEventListener("touchcancel", touched, { passive: true });
  update();

  return {
    setScreenShown(shown) {
      screenShown = shown;
      update();
    },
  };
}
