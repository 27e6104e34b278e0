# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_QML_FILES
    screens/browse/ChannelListScreenView.qml
    screens/browse/ChannelCard.qml
    screens/browse/CategoryPanel.qml
    screens/browse/MovieResumeDialog.qml
)
list(APPEND VANTORA_SOURCES
    screens/browse/CatalogueFilter.cpp
    screens/browse/CatalogueFilter.h
    screens/browse/ChannelGridModel.cpp
    screens/browse/ChannelGridModel.h
    screens/browse/ChannelListScreen.cpp
    screens/browse/ChannelListScreen.h
    screens/browse/ResumableProgress.cpp
    screens/browse/ResumableProgress.h
)
