#include "CategorySelectionScreen.h"

CategorySelectionScreen::CategorySelectionScreen(CatalogueRef channels, CatalogueRef movies, CatalogueRef series,
                                                 QObject* parent)
    : Screen(parent), m_channels(std::move(channels)), m_movies(std::move(movies)), m_series(std::move(series)) {}

QUrl CategorySelectionScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/home/CategorySelectionScreenView.qml"));
}
