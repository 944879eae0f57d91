// The viewer program: the command line, the set-up of console and link, the main loop and the
// exit values (0 the peer ended the connection, -1 wrong arguments or an error packet, -2 any
// other failure, -4 an unknown exception), failures shown in a "Gorvat Error" message box.
#pragma once

namespace xol {

int RunViewer(int argc, char* argv[]);

} // namespace xol
