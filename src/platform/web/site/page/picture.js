// "Save picture": the frame on the screen as a PNG of the screen's own 640 x 480 pixels,
// whatever size the canvas is shown at, downloaded as a file.
const NAME = "moxel-04.png";

export function createPictureButton({ button, canvas }) {
  button.addEventListener("click", (e) => {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = NAME;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, "image/png");
    // Clicked with a pointer: the keys go back to the reader. From the keyboard it keeps the
    // focus, where the person left it.
    if (e.detail > 0) e.currentTarget.blur();
  });
  return {
    setShown(shown) { button.hidden = !shown; },
  };
}
