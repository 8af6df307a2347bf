// moxel-unpack GLOMWICK [--extract DIR]
#include <cstdio>

#include "unpack.h"

int main(int argc, char** argv) { return unpack::run(argc, argv, stdout, stderr); }
