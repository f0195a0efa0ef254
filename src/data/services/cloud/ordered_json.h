#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace stellacast {

// A JSON object written with its members in the order they were added (QJsonObject sorts them).
class OrderedJson {
public:
    OrderedJson& add(const QString& key, const QJsonValue& value) {
        m_members.append({key, value});
        return *this;
    }
    QByteArray toJson() const;

private:
    QList<std::pair<QString, QJsonValue>> m_members;
};

}  // namespace stellacast
