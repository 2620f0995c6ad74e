#pragma once

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <vector>

namespace shell {

// Plays the frames of an animation resource (":/NAME/1", ":/NAME/2", ...) over and over, centred
// in its box, one frame per interval, from the moment it is created.
class AnimationBox : public QLabel {
    Q_OBJECT

  public:
    AnimationBox(const QString& resource, int intervalMs, QWidget* parent = nullptr);

    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int currentFrame() const { return m_current; }
    bool playing() const { return m_timer.isActive(); }

  private:
    void showFrame(int frame);

    std::vector<QPixmap> m_frames;
    int m_current = 0;
    QTimer m_timer;
};

}  // namespace shell
