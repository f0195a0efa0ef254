#pragma once

#include <QList>
#include <QQuickItem>

namespace stellacast::test {

// Objects of a type anywhere in a Qt Quick scene. Views made by a Repeater or a StackView are
// children of their visual parent only, so findChildren() from the root misses them.
template <typename T>
QList<T*> findInScene(QQuickItem* root) {
    QList<T*> found;
    QList<QQuickItem*> items{root};
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        if (!item) continue;
        for (T* object : item->findChildren<T*>(Qt::FindDirectChildrenOnly))
            if (!found.contains(object)) found.append(object);
        items.append(item->childItems());
    }
    return found;
}

}  // namespace stellacast::test
