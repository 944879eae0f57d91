// Alt with a character key is a system key: it goes to mnemonics and accelerators (WM_SYSKEYDOWN and
// WM_SYSCHAR), and no edit inserts its character. The layer's windows have that from their messages; the
// widgets that a program uses directly get it here: such a key press reaches them without its text, once
// the toolkit's shortcuts and mnemonics have had it. AltGr (and Ctrl+Alt) keys still type their
// characters. The filter goes in as the application is made (window.cmake keeps this file in every link
// of the layer).
#include "window/window_table.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::window {
namespace {

bool IsSystemCharacter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held = key.modifiers();
    return (held & Qt::AltModifier) && !(held & Qt::ControlModifier) && !key.text().isEmpty();
}

class SystemKeyFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        auto* widget = static_cast<QWidget*>(watched);
        if (!IsSystemCharacter(key) || WindowOfWidget(widget))
            return false;
        QKeyEvent untyped(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                          key.nativeModifiers(), QString(), key.isAutoRepeat(), key.count(), key.device());
        untyped.setTimestamp(key.timestamp());
        QCoreApplication::sendEvent(widget, &untyped);
        key.setAccepted(untyped.isAccepted());
        return true;
    }
};

void InstallSystemKeyFilter()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new SystemKeyFilter(application));
}

Q_COREAPP_STARTUP_FUNCTION(InstallSystemKeyFilter)

} // namespace
} // namespace platform::window

extern "C" void platform_window_system_keys() {}
