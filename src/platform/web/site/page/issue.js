// The issue's text as the page reads it: the articles' pages from its own copy of the
// archive, the contents pages and where each article begins from the program's own tables.
// A character code is a glyph of the issue's font, which follows code page 437; the page
// shows the same characters in Unicode (0 and FFh, blank glyphs, as spaces).
export const ROWS = 20, COLUMNS = 80;
const LINE_BYTES = 82, PAGE_BYTES = 1640;
const TEXT_PAGES_OFFSET = 32768, TEXT_PAGES = 163, CONTENTS_PAGES = 6, ARTICLES = 37;

const CP437 =
  " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  " !\"#$%&'()*+,-./0123456789:;<=>?" +
  "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_" +
  "`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ" +
  "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

// The 20 lines of the TextPage at `offset` of `bytes`: each line's link word, then 80 codes.
function pageLines(bytes, offset) {
  const lines = [];
  for (let r = 0; r < ROWS; ++r) {
    let line = "";
    const start = offset + r * LINE_BYTES + 2;
    for (let c = 0; c < COLUMNS; ++c) line += CP437[bytes[start + c]];
    lines.push(line);
  }
  return lines;
}

// `archive`: glomwick's bytes; `contents`: the six contents pages (9840 bytes); `firstPages`:
// the program's article index, entry a the first global page of article a, entry 38 the end.
export function createIssue({ archive, contents, firstPages }) {
  if (archive.length < TEXT_PAGES_OFFSET + TEXT_PAGES * PAGE_BYTES) throw new Error("glomwick is too short");
  const articles = [null];
  for (let a = 1; a <= ARTICLES; ++a) {
    articles.push({ number: a, first: firstPages[a], count: firstPages[a + 1] - firstPages[a], title: `Article ${a}` });
  }
  // An article's title is its contents row: the text up to the full stops that lead to the
  // row's end.
  for (let m = 1; m <= CONTENTS_PAGES; ++m) {
    const lines = pageLines(contents, (m - 1) * PAGE_BYTES);
    for (let r = 0; r < ROWS; ++r) {
      const link = contents[(m - 1) * PAGE_BYTES + r * LINE_BYTES];
      if (link < 1 || link > ARTICLES) continue;
      Object.assign(articles[link], { contentsPage: m, row: r, title: lines[r].trim().replace(/\.+$/, "").trim() });
    }
  }
  const articleOfPage = (global) => articles.find((a) => a && global >= a.first && global < a.first + a.count);

  return {
    contentsPages: CONTENTS_PAGES,
    articles: articles.slice(1),
    article: (a) => articles[a],
    contentsLines: (m) => pageLines(contents, (m - 1) * PAGE_BYTES),
    // Page `page` (from 1) of article `a`.
    articleLines: (a, page) => pageLines(archive, TEXT_PAGES_OFFSET + (articles[a].first + page - 1) * PAGE_BYTES),
    // The article whose pages begin at `offset` of the archive, as the program read them.
    articleAt: (offset) => articleOfPage((offset - TEXT_PAGES_OFFSET) / PAGE_BYTES),
  };
}
