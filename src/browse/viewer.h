#pragma once

namespace moxel {

// Shows the article `browseState.article` until Esc or button 8 is pressed and released.
void runArticleViewer();

}  // namespace moxel
