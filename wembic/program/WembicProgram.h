// The program: the command line, the console and the link set up, the main loop, exit values (0
// normal end, -1 wrong argument count, -2 a standard exception, -4 any other) and failures shown in
// a "Lantry Error" message box.
#pragma once

namespace qlr {

int RunWembic(int argc, char* argv[]);

} // namespace qlr
