#pragma once

#include "CatalogueFilter.h"
#include "ChannelGridModel.h"
#include "core/Catalogue.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The portal's category list (JSON, UTF-8): category name by the text form of its id. Throws FormatError
// when the body is not a JSON array of objects each with a text "category_name".
QHash<QString, QString> parseCategoryNames(const QByteArray& utf8Body);

// The browsing screen of one catalogue: a search field, the category panel and the grid of items.
class ChannelListScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the home screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategoryText NOTIFY filterChanged)
    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY filterChanged)
    // Entries of the category panel after "All Categories": {value, label, count}.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int totalCount READ totalCount CONSTANT)
    Q_PROPERTY(QString kindLabel READ _getStreamTypeLabel CONSTANT)
    Q_PROPERTY(QString kindIcon READ _getStreamTypeIcon CONSTANT)
    Q_PROPERTY(QString catalogueKind READ catalogueKind CONSTANT)
    Q_PROPERTY(ChannelGridModel* grid READ grid CONSTANT)
    // The movie resume prompt: open with these values.
    Q_PROPERTY(bool resumePromptOpen READ resumePromptOpen NOTIFY resumePromptChanged)
    Q_PROPERTY(QVariantMap resumePrompt READ resumePrompt NOTIFY resumePromptChanged)

public:
    ChannelListScreen(CatalogueRef channels, QString title, QObject* parent = nullptr);
    QUrl viewUrl() const override;
    void start() override;

    QString title() const { return m_title; }
    bool isLoading() const { return m_isLoading; }
    int filteredCount() const { return int(m_grid.rows().size()); }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString selectedCategoryText() const { return m_selectedCategory.value_or(QString()); }
    bool hasSelectedCategory() const { return m_selectedCategory.has_value(); }
    QVariantList categories() const { return m_categoryEntries; }
    int totalCount() const { return int(m_channels->size()); }
    QString catalogueKind() const { return m_kind; }
    ChannelGridModel* grid() { return &m_grid; }
    const QHash<QString, QString>& categoryNames() const { return m_categoryNames; }
    bool resumePromptOpen() const { return m_resumePromptOpen; }
    QVariantMap resumePrompt() const { return m_resumePrompt; }

    QCoro::Task<> _loadCategoriesAndInitializeChannels();
    void _filterChannels();
    QString _getStreamTypeLabel() const;
    QString _getStreamTypeIcon() const;

    // View actions.
    Q_INVOKABLE void selectCategory(const QString& value);
    Q_INVOKABLE void selectAllCategories();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    Q_INVOKABLE void openItem(int row);
    Q_INVOKABLE void resumeChosen();
    Q_INVOKABLE void startOverChosen();
    Q_INVOKABLE void dismissResumePrompt();
    Q_INVOKABLE void refreshPlaylist();
    Q_INVOKABLE void goBack();

signals:
    void loadingChanged();
    void filterChanged(); // the search text, the category and the rows they leave
    void resumePromptChanged();
    void categoriesChanged();

private:
    void rebuildCategoryEntries();
    QCoro::Task<> openMovie(qsizetype catalogueIndex);
    QCoro::Task<> lookUpProgress(qsizetype catalogueIndex);
    QCoro::Task<> removeCacheAndSignInAgain();
    QString progressId(qsizetype catalogueIndex) const;

    CatalogueRef m_channels;
    QString m_title;
    QString m_kind; // the first item's stream type: decides labels, icons and taps
    bool m_isLoading = true;
    QString m_searchText;
    std::optional<QString> m_selectedCategory;
    QHash<QString, QString> m_categoryNames;
    QVariantList m_categoryEntries;
    CatalogueFilter m_filter;
    ChannelGridModel m_grid;
    bool m_resumePromptOpen = false;
    QVariantMap m_resumePrompt;
    std::optional<Channel> m_resumeItem;
    qint64 m_resumePositionMs = 0;
};
