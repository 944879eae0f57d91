// Opening a link that was clicked in a rich edit control.
#pragma once

#include <richedit.h>

// On the release of the left button over a link (an EN_LINK notice with WM_LBUTTONUP), reads the link's
// text from the control and opens it when it is a web or mail address (LinkOpener.h); other targets,
// other mouse messages and ranges that are empty, reversed or longer than 2048 characters open nothing.
// True when the link was opened.
bool OpenRichEditLink(const ENLINK* link);
