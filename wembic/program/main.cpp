// wembic: the console terminal emulator.
#include "WembicProgram.h"

int main(int argc, char* argv[]) { return qlr::RunWembic(argc, argv); }
