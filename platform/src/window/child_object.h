// Finds a helper object that the layer hangs on a widget, by its C++ type (the helpers carry no
// meta-object of their own, so the widget toolkit's own lookup cannot tell them apart).
#pragma once

#include <QObject>

namespace platform::window {

template <class Helper>
Helper* ChildObject(const QObject& owner)
{
    for (QObject* child : owner.children())
        if (auto* helper = dynamic_cast<Helper*>(child))
            return helper;
    return nullptr;
}

} // namespace platform::window
