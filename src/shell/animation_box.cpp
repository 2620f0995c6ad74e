/*
 * Loads numbered pictures from the resources into a label and lets a timer step through them,
 * wrapping round to the first after the last.
 */
#include "shell/animation_box.h"

#include <QFile>

#include "forms/actions.h"

namespace shell {

AnimationBox::AnimationBox(const QString& resource, int intervalMs, QWidget* parent) : QLabel(parent) {
    // Numbering starts at 1 and the first gap ends the list: with 1, 2 and 4 present, two frames
    // load.
    for (int i = 1;; ++i) {
        const QString frame = QStringLiteral(":/%1/%2").arg(resource).arg(i);
        if (!QFile::exists(frame)) {
            break;
        }
        m_frames.emplace_back(frame);
    }
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    forms::onTimeout(&m_timer, [this] { showFrame((m_current + 1) % frameCount()); });
    if (!m_frames.empty()) {
        showFrame(0);
        if (m_frames.size() > 1) {
            m_timer.start(intervalMs);
        }
    }
}

void AnimationBox::showFrame(int frame) {
    m_current = frame;
    setPixmap(m_frames[static_cast<std::size_t>(frame)]);
}

}  // namespace shell
