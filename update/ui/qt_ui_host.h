#pragma once

#include <QPointer>

#include "update/engine/ui_host.h"

class QObject;

namespace update_ui {

// The engine's UI thread on Qt: calls run on the thread of `context` (the window,
// on the GUI thread) from its event loop. Calls still queued when `context` is
// destroyed are dropped.
class QtUiHost final : public update::UiHost {
public:
    explicit QtUiHost(QObject* context)
        : m_context(context) {}

    void post(Call call) override;
    void postDelayed(std::chrono::milliseconds delay, Call call) override;

private:
    QPointer<QObject> m_context;
};

} // namespace update_ui
