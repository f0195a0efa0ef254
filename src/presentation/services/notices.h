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

    // What a notice shows beside its text: a spinner while work runs, or an "OK" button; a
    // notice with the button stays until it is dismissed. Such a notice replaces the one on
    // screen at once.
    enum class Decoration { none, spinner, okButton };
    virtual void showDecorated(const QString& text, std::chrono::milliseconds duration,
                               Decoration decoration) {
        Q_UNUSED(decoration);
        show(text, duration, true);
    }
    // The back action takes a notice with an "OK" button away first; true when there was one.
    virtual bool dismissSticky() { return false; }
};

}  // namespace stellacast
