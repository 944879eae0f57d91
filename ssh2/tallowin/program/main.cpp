// tallowin: the settings editor of the Pellmar SSH server.
#include "ssh2/tallowin/SettingsEditorMain.h"

#include <window_layer.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return SettingsEditorMain(instance, GetCommandLineW());
}

int main()
{
    platform::UseWindowMessageBoxes();
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
