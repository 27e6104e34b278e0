#include "PlaylistInputScreen.h"

PlaylistInputScreen::PlaylistInputScreen(QObject* parent) : Screen(parent) {}

QUrl PlaylistInputScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/signin/PlaylistInputScreenView.qml"));
}
