// GetSystemMetrics from the widget style's measures of the frames the window manager draws.
#include <win/system_metrics.h>

#include "window/window_application.h"

#include "kernel/fail.h"

#include <QApplication>
#include <QStyle>

using namespace platform::window;

int WINAPI GetSystemMetrics(int nIndex)
{
    if (nIndex != SM_CYSIZE)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    EnsureApplication();
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}
