#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QQuickItem;

// Whether `item` can be seen in `picture` (a grab of its window): it and every item around it are
// visible and opaque enough, and its area holds drawn content (text, a card, an image: light next to
// dark), not only a plain background. Empty when it is drawn, else why not, for a test's message.
QString whyNotDrawn(const QQuickItem* item, const QImage& picture);

// The texts of every Text item under `root` (labels and the controls' own included) that hold markup
// and would read it as such: outside text (names, plots, guide entries) must be shown as plain text.
// Empty when none does.
QStringList textsReadAsMarkup(const QQuickItem* root);

// The first visible item of that name under `root`, by visual children; null when there is none.
QQuickItem* visibleItemNamed(QQuickItem* root, const QString& name);
