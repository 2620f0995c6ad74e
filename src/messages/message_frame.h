#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "forms/tool_buttons.h"
#include "forms/window_setup.h"
#include "store/types.h"

namespace forms {
class DataBrowse;
}
namespace store {
class WorkArea;
}

// The frame that the received and the delivered messages windows share: a child window of the
// main window with a tool bar, a browse over a message table, six captioned inputs and owner-drawn
// buttons, in a browse state and an edit (or detail) state.
namespace messages {

using FrameToolButton = forms::ToolButtonDef;

struct FrameOwnerButton {
    const char* name;
    const char* caption;
    const char* bitmap;
    const char* toolTip;
    std::function<void()> action;
};

struct FrameSpec {
    QString window;
    QString title;
    QString toolBar;
    QString browse;
    std::string alias;
    std::vector<FrameToolButton> toolButtons;
    std::vector<FrameOwnerButton> ownerButtons;
    std::function<void()> close;  // Esc, and every close request of the window
};

// Not modal, a dialog owned by the main window (so kept above it), no close box, not resizable;
// every close request runs the window's close routine (FrameSpec::close).
class MessageFrame : public QWidget {
    Q_OBJECT

  public:
    MessageFrame(std::function<void()> close, QWidget* parent);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> m_close;
};

// Builds the window (LJANELA - 50 by AJANELA - 50) with its hot key, tool bar, browse, captions,
// inputs and owner-drawn buttons, each placed against the one before it. Not shown yet.
MessageFrame* buildFrame(const FrameSpec& spec);

// The open window of that name (nullptr when it does not exist).
MessageFrame* openFrame(const QString& window);

forms::DataBrowse* frameBrowse(QWidget* w);

// Browse state: tool buttons and browse enabled, inputs and owner-drawn buttons disabled; the edit
// state the other way round.
void setBrowseState(QWidget* w, bool browsing);

// txdata an empty date, the other inputs empty.
void clearInputs(QWidget* w);
// The six fields of the area's current record into the inputs (texts without trailing blanks).
void loadInputs(QWidget* w, const store::WorkArea& area);
void focusInput(QWidget* w, const char* name);

// Highlights recno in the window's browse, gives it the focus and refreshes it.
void highlight(QWidget* w, store::RecNo recno);

// Centres the window on the screen and shows it.
void showFrame(MessageFrame* w);
// Minimises and restores an open window, which brings it to the front unchanged.
using forms::bringToFront;

}  // namespace messages
