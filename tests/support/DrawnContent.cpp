#include "DrawnContent.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

QString whyNotDrawn(const QQuickItem* item, const QImage& picture) {
    if (!item)
        return QStringLiteral("no such item");
    const QString name = item->objectName();
    if (!item->isVisible())
        return name + QStringLiteral(" is hidden");
    qreal opacity = 1;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        opacity *= i->opacity();
    if (opacity < 0.5)
        return QStringLiteral("%1 is drawn at opacity %2").arg(name).arg(opacity);

    const qreal scale = item->window() ? item->window()->effectiveDevicePixelRatio() : 1;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect area =
        QRectF(inScene.topLeft() * scale, inScene.size() * scale).toAlignedRect() & picture.rect();
    if (area.isEmpty())
        return name + QStringLiteral(" lies outside the window");
    // A background, gradients and glass panels included, spans a narrow band of lightness; text and
    // artwork reach far above it.
    int darkest = 255;
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = qGray(picture.pixel(x, y));
            darkest = std::min(darkest, lightness);
            lightest = std::max(lightest, lightness);
        }
    }
    if (lightest - darkest < 96)
        return QStringLiteral("%1 shows no content: lightness %2 to %3").arg(name).arg(darkest).arg(lightest);
    return {};
}

QStringList textsReadAsMarkup(const QQuickItem* root) {
    QStringList found;
    if (!root)
        return found;
    // Text.PlainText is 0; text inputs are no QQuickText. A text without '<' or '&' reads the same
    // either way (the controls' own labels, fixed texts). Walked by visual children: delegates and
    // popups are not always QObject children of their view.
    if (root->inherits("QQuickText") && root->property("textFormat").toInt() != 0) {
        const QString text = root->property("text").toString();
        if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')))
            found << text;
    }
    for (const QQuickItem* child : root->childItems())
        found << textsReadAsMarkup(child);
    return found;
}

QQuickItem* visibleItemNamed(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = visibleItemNamed(child, name))
            return found;
    return nullptr;
}
