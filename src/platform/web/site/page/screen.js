// The screen: the canvas the program presents its 640 x 480 frames on, and full screen for
// the whole reader (Alt+Enter, which the program hands here, or the bar's button).
const WIDTH = 640, HEIGHT = 480;

export function createScreen({ canvas, reader, fullscreenButton }) {
  // One ImageData the size of the screen, filled from the program's memory.
  const context = canvas.getContext("2d", { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else reader.requestFullscreen().catch(() => {});
  }
  fullscreenButton.addEventListener("click", (e) => {
    toggleFullscreen();
    // Clicked with a pointer: the keys stay with the reader, not with the button.
    if (e.detail > 0) e.currentTarget.blur();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  return {
    // A frame of RGBA bytes at `ptr` in the program's memory, of which lines `first` to
    // `end` changed: only those are copied and drawn.
    present(memory, ptr, first = 0, end = HEIGHT) {
      const from = first * WIDTH * 4, to = end * WIDTH * 4;
      image.data.set(memory.subarray(ptr + from, ptr + to), from);
      context.putImageData(image, 0, 0, 0, first, WIDTH, end - first);
    },
    setShown(shown) {
      canvas.hidden = !shown;
      if (shown) canvas.focus();
    },
    toggleFullscreen,
  };
}
