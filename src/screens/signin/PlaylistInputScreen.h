#pragma once

#include "ui/Screen.h"

#include <QtQml/qqmlregistration.h>

// The sign-in screen: the first screen of the app and the one that sign-out returns to.
class PlaylistInputScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
public:
    explicit PlaylistInputScreen(QObject* parent = nullptr);
    QUrl viewUrl() const override;
};
