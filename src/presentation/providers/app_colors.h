/*
 * Declares the QML-facing colour provider: eleven read-only colour properties, all notified by the
 * one changed signal and each read from the m_current snapshot. QML cannot create it and reaches
 * it through the container, which builds it from a ThemeController.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

#include "core/theme/app_colors_extension.h"

namespace stellacast {

class ThemeController;

// The role colours that screens bind to. A palette change blends every role from the colours
// on screen to the new palette's over 200 ms, so a switch fades instead of jumping.
class AppColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContainer.colors")
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
public:
    // Length of one blend; a switch during a fade starts the full length again from the colours
    // then shown.
    static constexpr int kFadeMs = 200;

    explicit AppColors(ThemeController& theme, QObject* parent = nullptr);

    const AppColorsExtension& current() const { return m_current; }
    // Running only between a palette change and the end of its blend; once this is false,
    // m_current equals m_target.
    bool isFading() const { return m_fade.state() == QAbstractAnimation::Running; }

    QColor background() const { return m_current.background; }
    QColor surface() const { return m_current.surface; }
    QColor surfaceRaised() const { return m_current.surfaceRaised; }
    QColor accent() const { return m_current.accent; }
    QColor accentDeep() const { return m_current.accentDeep; }
    QColor textPrimary() const { return m_current.textPrimary; }
    QColor textSecondary() const { return m_current.textSecondary; }
    QColor success() const { return m_current.success; }
    QColor warning() const { return m_current.warning; }
    QColor danger() const { return m_current.danger; }
    QColor border() const { return m_current.border; }

signals:
    void changed();

private:
    void startFade();

    ThemeController& m_theme;
    // Where the running blend starts: the on-screen colours at the moment the last palette change
    // arrived.
    AppColorsExtension m_from;
    // The latest palette's colours, which every blend ends at.
    AppColorsExtension m_target;
    // What the getters return; it differs from m_target only while a blend runs.
    AppColorsExtension m_current;
    // Runs from 0 to 1 over kFadeMs with default linear easing, and its value is the blend weight
    // toward m_target. For example, at 100 ms the weight is 0.5.
    QVariantAnimation m_fade;
};

}  // namespace stellacast
