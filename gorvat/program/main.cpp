// gorvat: the console-screen viewer.
#include "gorvat/Viewer.h"

int main(int argc, char* argv[]) { return xol::RunViewer(argc, argv); }
