#pragma once
// Drawing one whole page inside the white flash: text, placed pictures, status line.
#include <cstdint>
#include <string>

namespace moxel {

void drawMenuPage();
void drawArticlePage();
void loadArticlePages(uint8_t article);
// At least two decimal digits: 0 -> "00", 7 -> "07", 100 -> "100".
std::string twoDigitText(uint8_t n);

}  // namespace moxel
