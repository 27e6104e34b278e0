#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFiles {
namespace {
constexpr auto kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

bool makeFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makeFolder(parent))
        return false;
    // Made with its final mode: a folder made open and narrowed afterwards could be entered meanwhile.
    return QDir().mkdir(absolute, kOwnerFolder) || QFileInfo(absolute).isDir();
}

bool makeOwnFolder(const QString& path) {
    if (!makeFolder(path))
        return false;
    QFile folder(path);
    return !(folder.permissions() & kOthers) || folder.setPermissions(folder.permissions() & ~kOthers);
}

bool makeFile(const QString& path) {
    QFile file(path);
    if (file.exists()) {
        if (file.permissions() & kOthers)
            file.setPermissions(file.permissions() & ~kOthers);
        return true;
    }
    // QFile::open with permissions creates the file with that mode (O_CREAT with 0600).
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile))
        return file.exists();
    file.close();
    return true;
}

} // namespace PrivateFiles
