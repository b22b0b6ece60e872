#include "recorder/EventWatch.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

class EventFilter : public QObject {
public:
    EventFilter(QObject& watched, QEvent::Type type, std::function<void()> handler)
        : QObject(&watched),
          type_(type),
          handler_(std::move(handler))
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            handler_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

void OnEvent(QObject& watched, QEvent::Type type, std::function<void()> handler)
{
    new EventFilter(watched, type, std::move(handler));
}

void OnPopupClosed(QComboBox& list, std::function<void()> handler)
{
    // The popup is the window around the list's view (made here if it does not exist yet).
    OnEvent(*list.view()->window(), QEvent::Hide, std::move(handler));
}
