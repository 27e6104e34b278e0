#pragma once

#include "core/Catalogue.h"
#include "ui/Screen.h"

#include <QtQml/qqmlregistration.h>

// The home screen, shown after sign-in with the three catalogues.
class CategorySelectionScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sign-in screen")
    Q_PROPERTY(int channelCount READ channelCount CONSTANT)
    Q_PROPERTY(int movieCount READ movieCount CONSTANT)
    Q_PROPERTY(int seriesCount READ seriesCount CONSTANT)
public:
    CategorySelectionScreen(CatalogueRef channels, CatalogueRef movies, CatalogueRef series,
                            QObject* parent = nullptr);
    QUrl viewUrl() const override;

    const CatalogueRef& channels() const { return m_channels; }
    const CatalogueRef& movies() const { return m_movies; }
    const CatalogueRef& series() const { return m_series; }
    int channelCount() const { return int(m_channels->size()); }
    int movieCount() const { return int(m_movies->size()); }
    int seriesCount() const { return int(m_series->size()); }

private:
    CatalogueRef m_channels;
    CatalogueRef m_movies;
    CatalogueRef m_series;
};
