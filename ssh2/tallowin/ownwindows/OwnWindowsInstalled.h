// Registers the event list window and the client key windows with the page framework while it lives.
#pragma once

#include "ssh2/tallowin/ownwindows/ClientKeysWindow.h"
#include "ssh2/tallowin/ownwindows/EventListWindow.h"

class OwnWindowsInstalled {
public:
    OwnWindowsInstalled() = default;
    OwnWindowsInstalled(const OwnWindowsInstalled&) = delete;
    OwnWindowsInstalled& operator=(const OwnWindowsInstalled&) = delete;

private:
    EventListWindows m_eventList;
    ClientKeysWindows m_clientKeys;
    KindWindowsRegistered m_eventListRegistered{m_eventList};
    KindWindowsRegistered m_clientKeysRegistered{m_clientKeys};
};
