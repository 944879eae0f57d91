#include "ssh2/tallowin/lists/window/ListColumnClick.h"

#include "ssh2/tallowin/support/window/ListViewSorter.h"

void OnListColumnClick(HWND listView, NMHEADERA& lastColumnClick, const NMHEADERA& click)
{
    ListViewSorter::Sort(click, listView);
    if (click.iButton != 0)
        return;
    lastColumnClick = click;
    lastColumnClick.pitem = nullptr;  // points into the notification, which is gone afterwards
}
