#pragma once

#include <QObject>
#include <QString>
#include <chrono>

namespace stellacast {

// A line of text at the bottom of the screen, 4 seconds unless told otherwise.
class Notices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};
    // clearPrevious: a new notice replaces the one on screen at once.
    virtual void show(const QString& text, std::chrono::milliseconds duration = kDefaultDuration,
                      bool clearPrevious = true) = 0;
};

}  // namespace stellacast
