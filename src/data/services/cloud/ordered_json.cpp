#include "data/services/cloud/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace stellacast {

namespace {

// One value's JSON text: written inside an array, whose brackets are then dropped.
QByteArray valueText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

QByteArray OrderedJson::toJson() const {
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0) out += ',';
        out += valueText(m_members[i].first) + ':' + valueText(m_members[i].second);
    }
    out += '}';
    return out;
}

}  // namespace stellacast
