#pragma once

#include <QPointer>

#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/sheets.h"

namespace stellacast {

// The UI services the QML root provides (tests provide recording fakes). Held weakly: the root
// owns them, and a controller that outlives the window finds them gone rather than dangling.
class UiServiceRegistry {
public:
    struct Services {
        Navigator* navigator = nullptr;
        Notices* notices = nullptr;
        Dialogs* dialogs = nullptr;
        Sheets* sheets = nullptr;
    };

    void set(const Services& services) {
        m_navigator = services.navigator;
        m_notices = services.notices;
        m_dialogs = services.dialogs;
        m_sheets = services.sheets;
    }

    Navigator* navigator() const { return m_navigator; }
    Notices* notices() const { return m_notices; }
    Dialogs* dialogs() const { return m_dialogs; }
    Sheets* sheets() const { return m_sheets; }

private:
    QPointer<Navigator> m_navigator;
    QPointer<Notices> m_notices;
    QPointer<Dialogs> m_dialogs;
    QPointer<Sheets> m_sheets;
};

}  // namespace stellacast
