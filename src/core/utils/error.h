#pragma once

#include <QException>
#include <QString>

namespace stellacast {

// The one failure type of the program: it carries a message a user can read. It derives from
// QException so that failures raised on worker threads travel through QFuture unchanged.
class Error : public QException {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    void raise() const override { throw *this; }
    Error* clone() const override { return new Error(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

}  // namespace stellacast
