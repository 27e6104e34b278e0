# Files of this folder in the app library (see src/CMakeLists.txt).
list(APPEND VANTORA_SOURCES
    core/AppError.h
    core/AppSettings.cpp
    core/AppSettings.h
    core/BackgroundWork.cpp
    core/BackgroundWork.h
    core/Base64Text.cpp
    core/Base64Text.h
    core/Catalogue.cpp
    core/Catalogue.h
    core/CatalogueEntry.cpp
    core/CatalogueEntry.h
    core/Channel.cpp
    core/Channel.h
    core/Clock.cpp
    core/Clock.h
    core/DateFormat.cpp
    core/DateFormat.h
    core/FreedMemory.cpp
    core/FreedMemory.h
    core/WorkScope.cpp
    core/WorkScope.h
    core/GlobalVideoManager.cpp core/GlobalVideoManager.h
    core/JsonText.cpp
    core/JsonText.h
    core/Logging.cpp
    core/Logging.h
    core/PrefsHelper.cpp
    core/PrefsHelper.h
    core/Handoff.h
    core/PrivateFiles.cpp
    core/PrivateFiles.h
    core/ProtectedValues.cpp
    core/ProtectedValues.h
    core/StoredCredentials.cpp
    core/StoredCredentials.h
)
