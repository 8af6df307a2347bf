#include "pictures.h"
namespace artgen {
Picture makeCover() { Picture p(320, 256, 1); return p; }
}
