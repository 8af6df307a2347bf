#include "pictures.h"
namespace artgen {
}
