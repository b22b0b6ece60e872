#include "recorder/PopupClosing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace {

class PopupHideFilter : public QObject {
public:
    PopupHideFilter(QObject* owner, std::function<void()> handler)
        : QObject(owner),
          handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

}  // namespace

void OnPopupClosed(QComboBox& list, std::function<void()> handler)
{
    // The popup is the window around the list's view (made here if it does not exist yet).
    QWidget* popup = list.view()->window();
    popup->installEventFilter(new PopupHideFilter(&list, std::move(handler)));
}
